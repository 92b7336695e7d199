#include "tandle/spotlight/SpotlightRowDelegate.h"
#include "support/QtTestRegistry.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/presentation/ChoiceMark.h"

#include <QPainter>
#include <QStringListModel>
#include <QStyleOptionViewItem>
#include <QTest>

using namespace tandle;

namespace {

// One result row as the delegate paints it, on white, with `title` as its first line.
QImage paintedRow(const std::optional<QString>& title, SpotlightRowPresentation::Mark mark) {
    ClipboardItem item;
    item.text = "a row";
    const SpotlightRowDelegate delegate({
        [&item](int) { return &item; },
        [&title, mark](const ClipboardItem&, int) {
            SpotlightRowPresentation row;
            row.title = title;
            row.relativeTime = QStringLiteral("2m");
            row.mark = mark;
            return row;
        },
        [] { return ThemePalette::forSetting(QStringLiteral("light"), QPalette()); },
        {},
    });
    QStringListModel rows({QStringLiteral("a row")});
    QImage image(420, SpotlightRowDelegate::twoLineHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.font = QFont();
    delegate.paint(&painter, option, rows.index(0));
    return image;
}

// The rightmost column where the two pictures differ; -1 where none does.
int lastDifferingColumn(const QImage& a, const QImage& b) {
    for (int x = a.width() - 1; x >= 0; --x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y))
                return x;
    return -1;
}

} // namespace

// The capsule of a choice under way covers the row's trailing mark, never the end of a title too
// long for the row: its "…" stays whole beside it.
class SpotlightRowDelegateTest : public QObject {
    Q_OBJECT

private slots:
    void aTitleCutToTheRowEndsBeforeTheUnderWayMark_data() {
        QTest::addColumn<SpotlightRowPresentation::Mark>("mark");
        QTest::newRow("no mark") << SpotlightRowPresentation::Mark::none;
        QTest::newRow("a star") << SpotlightRowPresentation::Mark::star;
    }
    void aTitleCutToTheRowEndsBeforeTheUnderWayMark() {
        QFETCH(SpotlightRowPresentation::Mark, mark);
        const QImage untitled = paintedRow(QString(), mark);
        const QImage cut = paintedRow(QString(300, QLatin1Char('W')), mark);
        const int textEnd = lastDifferingColumn(untitled, cut);
        const QRect capsule = SpotlightRowDelegate::choiceMarkFrame(
            QRect(QPoint(0, 0), untitled.size()), ChoiceMark::squareSide);
        QVERIFY(textEnd >= 0);
        QVERIFY2(textEnd < capsule.left(),
                 qPrintable(QStringLiteral("the text ends at %1, the capsule begins at %2")
                                .arg(textEnd)
                                .arg(capsule.left())));
        // Cut to the room there is, not far short of it.
        QVERIFY(textEnd > capsule.left() - 40);
    }
};

TANDLE_QTEST_MAIN(SpotlightRowDelegateTest);
#include "SpotlightRowDelegateTest.moc"
