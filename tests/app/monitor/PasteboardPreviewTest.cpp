/*
 * Checks that a preview made from copied text keeps at most 1024 UTF-16 units, begins at the first
 * non-blank character and does not end on half a surrogate pair. Both tests build the preview
 * directly through one helper, so no clipboard is involved.
 */
#include "tandle/system/PasteboardPreview.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;

namespace {

PasteboardPreview textPreview(const QString& text) {
    return PasteboardPreview::of({QStringLiteral("text/plain;charset=utf-8")}, {}, false, text);
}

} // namespace

// The status title's view of a copied text: its head only, however large the copy.
class PasteboardPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void textKeepsOnlyItsHead_data() {
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("expectedStart");
        QTest::newRow("short") << QStringLiteral("hello") << QStringLiteral("hello");
        QTest::newRow("leading blanks")
            << QStringLiteral("\n\t   שלום עולם") << QStringLiteral("שלום עולם");
        QTest::newRow("huge") << QStringLiteral("x").repeated(5'000'000) << QStringLiteral("xxx");
        // The 3000 blanks alone exceed the 1024 limit, so cutting the head before skipping them
        // would leave only spaces.
        QTest::newRow("huge after blanks")
            << QString(QStringLiteral(" ").repeated(3000) + QStringLiteral("مرحبا ").repeated(9000))
            << QStringLiteral("مرحبا");
    }
    void textKeepsOnlyItsHead() {
        QFETCH(QString, copied);
        QFETCH(QString, expectedStart);
        const auto preview = textPreview(copied);
        QCOMPARE(preview.kind, PasteboardPreview::Kind::text);
        QVERIFY(preview.text.startsWith(expectedStart));
        QVERIFY(preview.text.size() <= 1024);
        // The preview must be an unbroken piece of the copy: blanks may be dropped in front, but
        // nothing may be added, such as an ellipsis.
        QVERIFY(copied.contains(preview.text));
    }

    void cutNeverSplitsACharacterOutsideTheBasicPlane() {
        // 1023 letters and then emoji: the 1024th unit is the first half of a pair.
        const QString copied =
            QStringLiteral("a").repeated(1023) + QStringLiteral("😀").repeated(10);
        const auto preview = textPreview(copied);
        // One unit short of the limit: the pair that would straddle it is left out whole.
        QCOMPARE(preview.text.size(), 1023);
        QVERIFY(!preview.text.back().isHighSurrogate());
    }
};

TANDLE_QTEST_GUILESS_MAIN(PasteboardPreviewTest);

#include "PasteboardPreviewTest.moc"
