#include "tandle/presentation/LineLimitedLabel.h"
#include "support/QtTestRegistry.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTest>

using namespace tandle;

namespace {

const QString ellipsis(QChar(0x2026));

QFont testFont() {
    QFont font;
    font.setPixelSize(11);
    return font;
}

QString longName() {
    // 120 characters without a space, as file names often are.
    QString name = QStringLiteral("quarterly_report_for_the_northern_region_");
    while (name.size() < 116)
        name += QStringLiteral("x");
    return name + QStringLiteral(".pdf");
}

} // namespace

// Text cut to a number of lines at a width: it wraps at words, else anywhere, keeps its own line
// breaks, and the last line shown ends with "…" exactly when text is left over.
class LineLimitedLabelTest : public QObject {
    Q_OBJECT

private slots:
    void linesFitAndEndWithAnEllipsisWhenCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("a 120-character file name in 2 lines") << longName() << 2 << 2 << true;
        QTest::newRow("a short name stays whole") << QStringLiteral("notes.txt") << 2 << 1 << false;
        QTest::newRow("words wrap, then are cut")
            << QStringLiteral("the quick brown fox jumps over the lazy dog ").repeated(6) << 3 << 3
            << true;
        QTest::newRow("ten lines in four")
            << QStringLiteral("line\n").repeated(10) << 4 << 4 << true;
        QTest::newRow("three lines in three, a line break at the end")
            << QStringLiteral("one\ntwo\nthree\n") << 3 << 3 << false;
        QTest::newRow("no limit") << QStringLiteral("a\nb\nc\nd\ne") << 0 << 5 << false;
        QTest::newRow("right to left")
            << QStringLiteral("שלום עולם ").repeated(20) << 2 << 2 << true;
        QTest::newRow("emoji") << QStringLiteral("🌱🎉☕").repeated(30) << 2 << 2 << true;
        QTest::newRow("empty") << QString() << 2 << 0 << false;
    }
    void linesFitAndEndWithAnEllipsisWhenCut() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        const QFont font = testFont();
        const qreal width = 150;
        const QStringList shown = LineLimitedLabel::lines(text, font, width, maxLines);
        QCOMPARE(shown.size(), lines);
        const QFontMetricsF metrics(font);
        for (const QString& line : shown)
            QVERIFY2(metrics.horizontalAdvance(line) <= width + 0.5, qPrintable(line));
        for (qsizetype i = 0; i + 1 < shown.size(); ++i)
            QVERIFY(!shown[i].endsWith(ellipsis));
        QCOMPARE(!shown.isEmpty() && shown.last().endsWith(ellipsis), cut);
    }

    // A cut line after a line break shows that line's own text, then "…".
    void aCutAtALineBreakKeepsTheLine() {
        const QStringList shown = LineLimitedLabel::lines(
            QStringLiteral("line 1\nline 2\nline 3\nline 4"), testFont(), 300, 2);
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("line 1"), QStringLiteral("line 2") + ellipsis}));
    }

    // The label asks for the height of the lines it shows at the width it is given, shows
    // those lines, and never asks for the width of its whole text.
    void theLabelIsAsTallAsItsLines() {
        LineLimitedLabel label(2);
        label.setFont(testFont());
        label.setFullText(longName());
        const QFontMetrics metrics(testFont());
        QVERIFY(label.heightForWidth(150) >= 2 * metrics.height());
        QVERIFY(label.heightForWidth(150) < 3 * metrics.height());
        QVERIFY(label.heightForWidth(5000) < 2 * metrics.height());
        QVERIFY(label.minimumSizeHint().width() < 40);
        QVERIFY(label.sizeHint().width() < metrics.horizontalAdvance(longName()));
        label.resize(150, label.heightForWidth(150));
        // A hidden widget gets its resize event when shown.
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCOMPARE(label.width(), 150);
        QCOMPARE(label.shownLines().size(), 2);
        QVERIFY(label.shownLines().last().endsWith(ellipsis));
        QCOMPARE(label.fullText(), longName());
    }

    // The lines measured at a width are kept for the next layout pass; a new text or font is
    // measured again, at a width asked before as at a new one.
    void aNewTextOrFontIsMeasuredAgain() {
        LineLimitedLabel label(3);
        label.setFont(testFont());
        label.setFullText(QStringLiteral("short"));
        const int oneLine = label.heightForWidth(150);
        label.resize(150, oneLine);
        QCOMPARE(label.shownLines(), QStringList{QStringLiteral("short")});

        label.setFullText(longName());
        QVERIFY(label.heightForWidth(150) > oneLine);
        QCOMPARE(label.shownLines().size(), 3);
        QVERIFY(label.sizeHint().width() > QFontMetrics(testFont()).horizontalAdvance("short"));

        const int small = label.heightForWidth(150);
        QFont larger = testFont();
        larger.setPixelSize(22);
        label.setFont(larger);
        QVERIFY(label.heightForWidth(150) > small);
        QCOMPARE(label.shownLines().size(), 3);
        QVERIFY(QFontMetrics(larger).horizontalAdvance(label.shownLines().first()) <= 150);
    }
};

TANDLE_QTEST_MAIN(LineLimitedLabelTest);
#include "LineLimitedLabelTest.moc"
