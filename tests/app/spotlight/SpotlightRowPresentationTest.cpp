/*
 * Checks how a clipboard item and the panel's state turn into the content, title and colours of a
 * result row, without painting anything. The row cases are compact strings: a slot decodes each
 * into an item and a panel state, passes both to presentSpotlightRow, and flattens the result
 * through describe so that one string comparison covers many fields. Title cutting and colour
 * choice are tested separately by direct calls. Cases share no state, since each run builds its
 * own item and state.
 */
#include "tandle/spotlight/SpotlightRowPresentation.h"
#include "SpotlightFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/look/ThemePalette.h"

#include <QTest>

using namespace tandle;
using tandle::test::SpotlightFixture;
using Badge = SpotlightRowPresentation::Badge;
using Mark = SpotlightRowPresentation::Mark;

namespace {

// The fresh id matters because hovering and picking are matched by id, while the highlight goes by
// row index. The fixed creation time of 1000 seconds is the base for the relative time in the
// expected strings.
ClipboardItem textItem(const std::string& text) {
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::text;
    item.text = text;
    item.createdAt = Date::fromSecondsSince1970(1000);
    return item;
}

// "badge text | title or image title or - | mark | style | time | tag"
QString describe(const SpotlightRowPresentation& r) {
    // The three tables are indexed by the enum's integer value, so their order has to follow the
    // enum declarations. An enumerator added without a matching entry would shift the names or
    // read past the end.
    static const char* styles[] = {"selected", "hoveredColor", "hovered", "color", "plain"};
    static const char* marks[] = {"none", "missing", "star"};
    static const char* badges[] = {"pick", "number", "shortcut"};
    QString line = r.title        ? *r.title
                   : r.imageTitle ? QStringLiteral("[img] ") + *r.imageTitle
                                  : QStringLiteral("-");
    // Passing the strings in one arg call fills the placeholders in a single pass, so a "%1"
    // inside a title would not be substituted again.
    return QStringLiteral("%1 %2 | %3 | %4 | %5 | %6 | %7")
        .arg(QLatin1String(badges[int(r.badge)]), r.badgeText, line,
             QLatin1String(marks[int(r.mark)]), QLatin1String(styles[int(r.style)]),
             r.relativeTime.value_or(QStringLiteral("-")), r.tagName.value_or(QStringLiteral("-")));
}

} // namespace

// How a result row looks for each kind of item and each state of the panel.
class SpotlightRowPresentationTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this table with rowsByKindAndState by the "_data" suffix, so both have to be
    // renamed together.
    void rowsByKindAndState_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        // setup: kind;index;flags (h=highlighted, d=dimmed, o=hovered, p=picked second, f=fav,
        // m=missing, t=tagged, n=no timestamps)
        const QString ctrl1 = QStringLiteral("Ctrl+1");
        QTest::newRow("plain text, row 1")
            << "text;0;"
            << "shortcut Ctrl+1 | note | none | plain | 2 minutes ago | -";
        QTest::newRow("highlighted")
            << "text;0;h"
            << "shortcut Ctrl+1 | note | none | selected | 2 minutes ago | -";
        // The selection does sit on this row; the dimmed flag alone turns "selected" into "plain".
        QTest::newRow("dimmed highlight draws as none")
            << "text;0;hd"
            << "shortcut Ctrl+1 | note | none | plain | 2 minutes ago | -";
        // Indexes start at zero while the labels start at one, so index 3 reads Ctrl+4.
        QTest::newRow("hovered") << "text;3;o"
                                 << "shortcut Ctrl+4 | note | none | hovered | 2 minutes ago | -";
        // The selection is on index 5 here, so the "selected" style comes from the pick alone, and
        // the pick number replaces Ctrl+5.
        QTest::newRow("picked shows its pick number")
            << "text;4;p"
            << "pick 2 | note | none | selected | 2 minutes ago | -";
        QTest::newRow("row 9 still a shortcut")
            << "text;8;"
            << "shortcut Ctrl+9 | note | none | plain | 2 minutes ago | -";
        QTest::newRow("row 10 a plain number")
            << "text;9;"
            << "number 10 | note | none | plain | 2 minutes ago | -";
        QTest::newRow("favourite star")
            << "text;0;f"
            << "shortcut Ctrl+1 | note | star | plain | 2 minutes ago | -";
        // The item is both a favourite and missing, but a row has room for a single mark.
        QTest::newRow("missing beats star")
            << "image;0;fm"
            << "shortcut Ctrl+1 | [img] Shot | missing | plain | 2 minutes ago | -";
        QTest::newRow("tag capsule")
            << "text;0;t"
            << "shortcut Ctrl+1 | note | none | plain | 2 minutes ago | Work";
        QTest::newRow("no timestamps") << "text;0;n"
                                       << "shortcut Ctrl+1 | note | none | plain | - | -";
        QTest::newRow("image without source name")
            << "bareimage;0;"
            << "shortcut Ctrl+1 | [img] Image | none | plain | 2 minutes ago | -";
        // A file row is titled as the popover names the file.
        QTest::newRow("file titled by its name")
            << "file;0;"
            << "shortcut Ctrl+1 | Quarterly report.pdf | none | plain | 2 minutes ago | -";
        QTest::newRow("file without a name titled by its path")
            << "pathfile;0;"
            << "shortcut Ctrl+1 | /tmp/a.txt | none | plain | 2 minutes ago | -";
        QTest::newRow("file with neither")
            << "barefile;0;"
            << "shortcut Ctrl+1 | File | none | plain | 2 minutes ago | -";
        QTest::newRow("red colour")
            << "red;0;"
            << "shortcut Ctrl+1 | #FF0000 | none | color | 2 minutes ago | -";
        QTest::newRow("red colour hovered")
            << "red;0;o"
            << "shortcut Ctrl+1 | #FF0000 | none | hoveredColor | 2 minutes ago | -";
        // The highlight wins over the colour style, though the title is still the colour code.
        QTest::newRow("red colour highlighted")
            << "red;0;h"
            << "shortcut Ctrl+1 | #FF0000 | none | selected | 2 minutes ago | -";
        Q_UNUSED(ctrl1);
    }
    void rowsByKindAndState() {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        // Splitting keeps empty parts, so "text;0;" gives three parts with empty flags. Without
        // the last semicolon, parts[2] below would be out of range.
        const QStringList parts = setup.split(QLatin1Char(';'));
        const QString kind = parts[0];
        const int index = parts[1].toInt();
        const QString flags = parts[2];

        ClipboardItem item = textItem(kind == QLatin1String("red") ? "#FF0000" : "note");
        if (kind == QLatin1String("image") || kind == QLatin1String("bareimage")) {
            item.kind = ItemKind::image;
            item.text.reset();
            if (kind == QLatin1String("image"))
                item.sourceAppName = "Shot";
        } else if (kind.endsWith(QLatin1String("file"))) {
            // "file", "pathfile" and "barefile" all end in "file" and arrive here. They differ in
            // what is filled in: path and name, path only, or neither, which exercises each step
            // of the title's fallback.
            item.kind = ItemKind::file;
            item.text.reset();
            if (kind != QLatin1String("barefile"))
                item.filePath = "/tmp/a.txt";
            if (kind == QLatin1String("file"))
                item.fileName = "Quarterly report.pdf";
        }
        item.isFavorite = flags.contains(QLatin1Char('f'));
        const CustomTag work{Uuid::generate(), "Work", Date::fromSecondsSince1970(1)};
        if (flags.contains(QLatin1Char('t')))
            item.folderID = work.id;

        SpotlightHUDState state;
        // Without "h" the selection goes to the next row, so the row under test is not highlighted
        // by accident.
        state.selectedIndex = flags.contains(QLatin1Char('h')) ? index : index + 1;
        state.highlightDimmed = flags.contains(QLatin1Char('d'));
        if (flags.contains(QLatin1Char('o')))
            state.hoveredID = item.id;
        if (flags.contains(QLatin1Char('p'))) {
            // A random id is picked first so that the item comes second and its badge reads "pick
            // 2".
            state.staging.togglePick(Uuid::generate());
            state.staging.togglePick(item.id);
        }
        // The tag is offered in every case, so rows without "t" also show that a tag appears only
        // when the item's folderID refers to it.
        const std::vector<CustomTag> tags{work};
        // The clock is set 150 seconds after the item's creation, two and a half minutes, which
        // has to read "2 minutes ago".
        const SpotlightRowPresentation row = presentSpotlightRow(
            {item, index, state, !flags.contains(QLatin1Char('n')), tags,
             flags.contains(QLatin1Char('m')), Date::fromSecondsSince1970(1000 + 150)});
        QCOMPARE(describe(row), expected);
        // Files expect the same fallback symbol as text; only images differ.
        QCOMPARE(row.fallbackSymbol, item.kind == ItemKind::image ? QStringLiteral("photo")
                                                                  : QStringLiteral("doc.text"));
    }

    void titlesAreCutAndJoined_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        // Each line break becomes one space and runs are not collapsed, so the empty line leaves
        // two spaces before "three".
        QTest::newRow("lines joined by spaces") << "one\ntwo\n\nthree"
                                                << "one two  three";
        // Only the "\n" of "\r\n" is replaced; the "\r" stays in front of the new space.
        QTest::newRow("tabs and returns stay") << "a\tb\r\nc"
                                               << "a\tb\r c";
        // The cut adds no ellipsis: exactly 80 letters remain.
        QTest::newRow("81 letters cut to 80")
            << QString(81, QLatin1Char('x')) << QString(80, QLatin1Char('x'));
        // The thumb with a skin tone is two code points and four UTF-16 units but counts as one
        // letter. It is therefore the 80th and stays whole, while the plain thumb after it is
        // dropped. Counting units instead would split the emoji.
        QTest::newRow("emoji counted whole") << QString(79, QLatin1Char('x')) + "👍🏽👍"
                                             << QString(79, QLatin1Char('x')) + "👍🏽";
        QTest::newRow("right to left") << "שלום\nעולם"
                                       << "שלום עולם";
        QTest::newRow("non-Latin") << "日本語のテキスト"
                                   << "日本語のテキスト";
    }
    void titlesAreCutAndJoined() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(spotlightRowTitle(text.toStdString()), expected);
    }

    // A red code: faint red fill and border; hovered the card with a stronger red border;
    // highlighted the selection colours.
    void colourRowsUseTheDetectedColour() {
        const ThemePalette palette(AppTheme::tandleCream, ColorScheme::light);
        const DetectedColor red{"#FF0000", 1, 0, 0, 1};
        const SpotlightRowColors plain = spotlightRowColors(SpotlightRowStyle::color, red, palette);
        QCOMPARE(plain.fill, QColor::fromRgbF(1, 0, 0, 0.12f));
        QCOMPARE(plain.border, QColor::fromRgbF(1, 0, 0, 0.25f));
        QCOMPARE(plain.borderWidth, 1.0);
        const SpotlightRowColors hovered =
            spotlightRowColors(SpotlightRowStyle::hoveredColor, red, palette);
        QCOMPARE(hovered.fill, palette.cardBackground());
        QCOMPARE(hovered.border, QColor::fromRgbF(1, 0, 0, 0.6f));
        QCOMPARE(hovered.borderWidth, 1.2);
        const SpotlightRowColors selected =
            spotlightRowColors(SpotlightRowStyle::selected, red, palette);
        QCOMPARE(selected.fill, palette.selection());
        // setAlphaF replaces the accent's own alpha rather than scaling it, so the expected border
        // has an alpha of 0.35 whatever the palette gives.
        QColor accent = palette.accent();
        accent.setAlphaF(0.35f);
        QCOMPARE(selected.border, accent);
        // A plain row without a detected colour has to work too, and its fill is fully
        // transparent.
        QCOMPARE(spotlightRowColors(SpotlightRowStyle::plain, std::nullopt, palette).fill,
                 QColor(Qt::transparent));
    }
};

TANDLE_QTEST_MAIN(SpotlightRowPresentationTest);
#include "SpotlightRowPresentationTest.moc"
