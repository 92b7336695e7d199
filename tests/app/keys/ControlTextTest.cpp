/*
 * Checks that controlText() doubles each ampersand, that shownText() undoes it, and that a real
 * QPushButton then gets no shortcut.
 */
#include "tandle/platform/ControlText.h"
#include "support/QtTestRegistry.h"

#include <QPushButton>
#include <QTest>

using namespace tandle;

// Control texts show every "&" as typed: none becomes a mnemonic.
class ControlTextTest : public QObject {
    Q_OBJECT
private slots:
    void ampersandsAreDoubled_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("control");
        QTest::newRow("ours") << QStringLiteral("Done & Copy") << QStringLiteral("Done && Copy");
        QTest::newRow("before a letter")
            << QStringLiteral("Starred &Tagged") << QStringLiteral("Starred &&Tagged");
        QTest::newRow("two") << QStringLiteral("R&D & QA") << QStringLiteral("R&&D && QA");
        // Text that looks escaped is not spared: two ampersands become four. The function must
        // therefore be applied exactly once, or the extra ones show.
        QTest::newRow("already doubled") << QStringLiteral("a && b") << QStringLiteral("a &&&& b");
        QTest::newRow("trailing") << QStringLiteral("Tom &") << QStringLiteral("Tom &&");
        QTest::newRow("right to left and emoji")
            << QString::fromUtf8("שלום & 🌱") << QString::fromUtf8("שלום && 🌱");
        QTest::newRow("none") << QStringLiteral("Select") << QStringLiteral("Select");
        QTest::newRow("empty") << QString() << QString();
    }
    void ampersandsAreDoubled() {
        QFETCH(QString, text);
        QFETCH(QString, control);
        QCOMPARE(controlText(text), control);
        QCOMPARE(shownText(controlText(text)), text);
    }

    // A button given the text binds no Alt shortcut, so Alt+C does nothing.
    void aButtonWithTheTextHasNoShortcut() {
        QPushButton plain(QStringLiteral("Done & Copy"));
        QPushButton escaped(controlText(QStringLiteral("Done & Copy")));
        // Qt must bind a shortcut for the raw text, otherwise the check on the escaped button
        // would prove nothing.
        QVERIFY(!plain.shortcut().isEmpty());
        QVERIFY(escaped.shortcut().isEmpty());
    }
};

// QPushButton needs a QApplication, so the guiless main of the other key tests would not do here.
TANDLE_QTEST_MAIN(ControlTextTest);
#include "ControlTextTest.moc"
