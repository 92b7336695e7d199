/*
 * Checks the functions that turn a clipboard item and the popover's state into what a row shows:
 * texts, colours, chips, symbols and hints. No store or widget is involved, so each test just
 * builds an item, sets the few state fields it cares about and reads the result. Most whole-row
 * checks go through present(), which fills in ordinary defaults and sets "now" relative to the
 * item's creation, so no result depends on the real time. The smaller functions, such as rowColors
 * and fileInfoLine, are called directly.
 */
#include "tandle/popover/RowPresentation.h"
#include "support/QtTestRegistry.h"
#include "tandle/look/ThemePalette.h"

#include <QTest>

using namespace tandle;

namespace {

// Each item gets a new id, so two items with the same text still count as different rows for
// highlighting and picking. The creation time is fixed because ages are measured from it.
ClipboardItem textItem(const std::string& text) {
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::text;
    item.text = text;
    item.createdAt = Date{1'700'000'000.0};
    return item;
}

// By default the row is number 1, shows its time, has no tags, is not missing and is 120 seconds
// old.
RowPresentation present(const ClipboardItem& item, const PopoverState& state, int number = 1,
                        bool timestamps = true, const std::vector<CustomTag>& tags = {},
                        bool missing = false, double age = 120) {
    // The braces fill the fields by position, so the order here has to match the type presentRow
    // takes. Two neighbouring values of similar type could be swapped without an error.
    return presentRow(
        {item, number, state, timestamps, tags, missing, item.createdAt.addingSeconds(age)});
}

// Takes the channels from 0 to 255 but the opacity from 0 to 1, as the expected colours are
// written in percent.
QColor rgba(int r, int g, int b, double a) {
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(a));
    return c;
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01 &&
           std::abs(a.blueF() - b.blueF()) < 0.01 && std::abs(a.alphaF() - b.alphaF()) < 0.01;
}

} // namespace

class RowPresentationTest : public QObject {
    Q_OBJECT

private slots:
    // The toggle appears for more than 80 characters or for at least two line feeds, so "a\nb\nc"
    // gets it with only five characters.
    void expandToggleFollowsLengthAndLineFeeds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("toggle");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("80 characters") << QString(80, 'a') << false;
        QTest::newRow("81 characters") << QString(81, 'a') << true;
        QTest::newRow("two line feeds in a short text") << "a\nb\nc" << true;
        QTest::newRow("one line feed") << "a\nb" << false;
        // Each CR LF pair counts as something other than a line feed, so two of them in a short
        // text don't bring the toggle. The next row gets it by length alone.
        QTest::newRow("CR LF line ends are not line feeds") << "a\r\nb\r\nc" << false;
        QTest::newRow("CR LF but longer than 80") << "a\r\nb\r\n" + QString(80, 'c') << true;
        QTest::newRow("line feeds after 120 characters") << QString(119, 'a') + "\n\n"
                                                         << true; // over 80 characters anyway
        // These letters take two bytes each in UTF-8, so the text is 160 bytes long and still
        // counts as 80 characters.
        QTest::newRow("80 Cyrillic letters") << QString(80, QChar(0x0416)) << false;
        QTest::newRow("81 Hebrew letters") << QString(81, QChar(0x05D0)) << true;
        // One family emoji is five code points, three people and two joiners, or 18 bytes. It has
        // to count as a single character, or 80 of them would pass the limit many times over.
        QTest::newRow("80 family emoji")
            << QString::fromUtf8("👨‍👩‍👧").repeated(80) << false;
        QTest::newRow("81 family emoji")
            << QString::fromUtf8("👨‍👩‍👧").repeated(81) << true;
    }
    void expandToggleFollowsLengthAndLineFeeds() {
        QFETCH(QString, text);
        QFETCH(bool, toggle);
        QCOMPARE(needsExpandToggle(textItem(text.toStdString())), toggle);
    }

    void expandToggleNeverShowsForImagesFilesOrMissingText() {
        // The text is long enough to bring the toggle, so only the changed kind can hold it back.
        ClipboardItem image = textItem(std::string(200, 'a'));
        image.kind = ItemKind::image;
        QVERIFY(!needsExpandToggle(image));
        ClipboardItem noText = textItem("");
        // A text that isn't set at all is a different case from the empty one in the table, and
        // must not be read.
        noText.text.reset();
        QVERIFY(!needsExpandToggle(noText));
    }

    void shortcutHintsOnlyTheFirstNineRows() {
        QCOMPARE(shortcutHint(1), QStringLiteral("Ctrl+1"));
        QCOMPARE(shortcutHint(9), QStringLiteral("Ctrl+9"));
        // Row numbers start at 1, and from the tenth on the hint is an empty string.
        QCOMPARE(shortcutHint(10), QString());
    }

    // The rows spell out an order of precedence: picked or highlighted wins over a detected
    // colour, which wins over hovering. The first row has three of the four flags set and still
    // gets the selection colours.
    void fillAndBorderFollowPicksHighlightColourAndHover_data() {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("border");
        QTest::addColumn<double>("width");
        QTest::newRow("picked and hovered, red text")
            << true << false << true << true << "selection"
            << "accent35" << 1.0;
        QTest::newRow("highlighted") << false << true << false << false << "selection"
                                     << "accent35" << 1.0;
        QTest::newRow("red text") << false << false << false << true << "red12"
                                  << "red25" << 1.0;
        // Hovering leaves the fill of a colour row alone and strengthens its border instead, from
        // 25% to 60% and from 1.0 to 1.2 wide.
        QTest::newRow("red text hovered") << false << false << true << true << "red12"
                                          << "red60" << 1.2;
        QTest::newRow("hovered") << false << false << true << false << "card"
                                 << "clear" << 1.0;
        QTest::newRow("plain") << false << false << false << false << "clear"
                               << "clear" << 1.0;
    }
    void fillAndBorderFollowPicksHighlightColourAndHover() {
        QFETCH(bool, picked);
        QFETCH(bool, highlighted);
        QFETCH(bool, hovered);
        QFETCH(bool, red);
        QFETCH(QString, fill);
        QFETCH(QString, border);
        QFETCH(double, width);
        const ThemePalette palette(AppTheme::tandleCream, ColorScheme::light);
        std::optional<DetectedColor> color;
        if (red)
            color = DetectedColor{"#FF0000", 1, 0, 0, 1};
        const RowColors colors = rowColors(picked, highlighted, hovered, color, palette);
        QColor accent35 = palette.accent();
        accent35.setAlphaF(0.35f);
        // The table holds names because the real colours depend on the palette. A name missing
        // from this map makes at() throw rather than compare with a default colour.
        const std::map<QString, QColor> named{
            {"selection", palette.selection()}, {"card", palette.cardBackground()},
            {"clear", QColor(Qt::transparent)}, {"accent35", accent35},
            {"red12", rgba(255, 0, 0, 0.12)},   {"red25", rgba(255, 0, 0, 0.25)},
            {"red60", rgba(255, 0, 0, 0.6)}};
        // A failed near() says only false, so the message adds the actual colour with its opacity.
        QVERIFY2(near(colors.fill, named.at(fill)), qPrintable(colors.fill.name(QColor::HexArgb)));
        QVERIFY2(near(colors.border, named.at(border)),
                 qPrintable(colors.border.name(QColor::HexArgb)));
        QCOMPARE(colors.borderWidth, width);
    }

    void transparentDetectedColourDrawsNothing() {
        const ThemePalette palette(AppTheme::tandleCream, ColorScheme::dark);
        const RowColors colors =
            rowColors(false, false, true, DetectedColor{"#00FF00", 0, 1, 0, 0}, palette);
        QCOMPARE(colors.fill.alpha(), 0);
        QCOMPARE(colors.border.alpha(), 0);
    }

    void dimmedHighlightDrawsLikeAnyOtherRow() {
        const ClipboardItem item = textItem("plain words");
        PopoverState state;
        state.selectedID = item.id;
        // The highlight needs both a matching selectedID and an undimmed state. Dimming keeps the
        // selection and only stops it from being drawn.
        QVERIFY(present(item, state).highlighted);
        state.highlightDimmed = true;
        QVERIFY(!present(item, state).highlighted);
    }

    void infoLineShowsSourceTimeAndTagChipOnlyWithoutTagFilter() {
        ClipboardItem item = textItem("hello");
        const CustomTag tag{Uuid::generate(), "Work", Date{}};
        // The chip's name is found by matching this id with the list of tags given to present().
        item.folderID = tag.id;
        PopoverState state;
        RowPresentation row = present(item, state, 1, true, {tag});
        QCOMPARE(row.appName, QStringLiteral("Unknown"));
        QCOMPARE(row.tagName, std::optional<QString>(QStringLiteral("Work")));
        QVERIFY(row.relativeTime.has_value());
        // With the list filtered by this tag the chip disappears, although the item still has the
        // tag.
        state.selectedTagID = tag.id;
        QVERIFY(!present(item, state, 1, true, {tag}).tagName);
        // The fresh state has no filter, so only the false for timestamps removes the time.
        QVERIFY(!present(item, PopoverState{}, 1, false, {tag}).relativeTime);
        item.sourceAppName = "Редактор";
        QCOMPARE(present(item, PopoverState{}).appName, QStringLiteral("Редактор"));
    }

    void relativeTimeCountsWholeMinutes() {
        const ClipboardItem item = textItem("x");
        const PopoverState state;
        // Ages of 1 and 59 seconds both lie in minute zero and read the same, while 61 seconds is
        // in minute one and has to read differently.
        QCOMPARE(present(item, state, 1, true, {}, false, 1).relativeTime,
                 present(item, state, 1, true, {}, false, 59).relativeTime);
        QVERIFY(present(item, state, 1, true, {}, false, 61).relativeTime !=
                present(item, state, 1, true, {}, false, 59).relativeTime);
    }

    void textRowShowsColourFirstTwoActionsAndPlainPreview() {
        // Holds a link, a script path and markup in one text, so there is more than one thing to
        // act on, while the row shows two chips at most.
        const ClipboardItem item = textItem("https://example.org/a ~/bin/run.sh <b>bold</b>");
        const RowPresentation row = present(item, PopoverState{});
        QVERIFY(row.chips.size() <= 2);
        QVERIFY(!row.chips.empty());
        QCOMPARE(directActionChip(row.chips.front()).title, QStringLiteral("example.org"));
        QVERIFY(row.showsActionLine);
        // Markup stays as typed: the preview is plain text.
        QVERIFY(row.collapsedText.contains(QStringLiteral("<b>bold</b>")));
        const ClipboardItem colour = textItem("#FF0000");
        QCOMPARE(present(colour, PopoverState{}).color->hexString, std::string("#FF0000"));
    }

    void collapsedPreviewTakesTheFirst250Characters() {
        const ClipboardItem item = textItem(std::string(300, 'x'));
        // Of the 300 letters the first 250 remain, with nothing added to mark the cut.
        QCOMPARE(present(item, PopoverState{}).collapsedText.size(), 250);
    }

    void emptyTextRowHasNoActionLine() {
        const RowPresentation row = present(textItem(""), PopoverState{});
        QVERIFY(!row.showsActionLine);
        QVERIFY(row.chips.empty());
    }

    void imageRowAlwaysHasTheActionLine() {
        ClipboardItem image = textItem("");
        image.kind = ItemKind::image;
        image.text.reset();
        // An image has no text to find actions in, but unlike the empty text above it keeps the
        // action line.
        QVERIFY(present(image, PopoverState{}).showsActionLine);
    }

    void pickedRowsShowTheirPositionAndPickingShowsCheckboxes() {
        const ClipboardItem a = textItem("a");
        const ClipboardItem b = textItem("b");
        PopoverState state;
        state.isSelecting = true;
        // The order of picking sets the position, counted from 1: a is picked first, so b is at 2.
        state.staging.togglePick(a.id);
        state.staging.togglePick(b.id);
        // Hovering is what would bring up the ellipsis, so its absence below is due to picking
        // alone.
        state.hoveredID = b.id;
        const RowPresentation row = present(b, state);
        QCOMPARE(row.pickPosition, std::optional<int>(2));
        QCOMPARE(row.stagedAccessibility, QStringLiteral("Staged, position 2"));
        QVERIFY(row.selecting);
        QVERIFY(!row.showsEllipsis); // no ellipsis while picking
        // Only the mode is switched off, and the same hovered row gets its ellipsis back.
        state.isSelecting = false;
        QVERIFY(present(b, state).showsEllipsis);
        QCOMPARE(present(textItem("c"), state).stagedAccessibility, QStringLiteral("Not staged"));
    }

    void starFollowsTheFavourite() {
        ClipboardItem item = textItem("a");
        // The help text names what a click will do, not the current state, so a favourite says
        // "Unfavorite".
        QCOMPARE(present(item, PopoverState{}).starHelp, QStringLiteral("Favorite"));
        item.isFavorite = true;
        const RowPresentation row = present(item, PopoverState{});
        QCOMPARE(row.starSymbol, QStringLiteral("star.fill"));
        QCOMPARE(row.starHelp, QStringLiteral("Unfavorite"));
    }

    void fileLineNamesTheFileOrFallsBack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << "report.pdf"
                              << "/tmp/report.pdf"
                              << "doc.fill"
                              << "report.pdf";
        // The ending is in capitals and there is no path, so the video symbol has to come from the
        // name alone, whatever its case.
        QTest::newRow("video by name") << "clip.MOV"
                                       << ""
                                       << "video.fill"
                                       << "clip.MOV";
        // Without a name the whole path is shown, not just its last part. With neither, the row
        // below falls back to "File".
        QTest::newRow("path only") << ""
                                   << "/tmp/a.txt"
                                   << "doc.fill"
                                   << "/tmp/a.txt";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "doc.fill"
                                 << "File";
    }
    void fileLineNamesTheFileOrFallsBack() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, symbol);
        QFETCH(QString, shown);
        ClipboardItem item;
        item.kind = ItemKind::file;
        // Empty columns leave the field unset, so the fallbacks are tested with missing values,
        // not with empty strings.
        if (!name.isEmpty())
            item.fileName = name.toStdString();
        if (!path.isEmpty())
            item.filePath = path.toStdString();
        const FileLine line = fileInfoLine(item);
        QCOMPARE(line.symbol, symbol);
        QCOMPARE(line.name, shown);
        // The size is unset until the item has one, so an unknown size is not shown as zero.
        QVERIFY(!line.size);
        item.fileSize = 2048;
        QVERIFY(fileInfoLine(item).size.has_value());
    }

    void sourceIconFallsBackToCameraForScreenshots() {
        ClipboardItem item;
        QCOMPARE(sourceAppFallbackSymbol(item), QStringLiteral("questionmark.app.dashed"));
        // Setting the bundle identifier is enough to change the symbol; the item has no source
        // name.
        item.sourceBundleID = "com.apple.screencapture";
        QCOMPARE(sourceAppFallbackSymbol(item), QStringLiteral("camera.viewfinder"));
    }

    void actionChipsNameTheirAction() {
        // A link's chip help names the domain and the shortcut, while the other two repeat their
        // title followed by "(Click to execute)".
        const ChipLabel url = directActionChip(OpenURLAction{"https://a.org", "a.org"});
        QCOMPARE(url.symbol, QStringLiteral("link"));
        QCOMPARE(url.help, QStringLiteral("Open a.org in browser (click here or Ctrl+O)"));
        const ChipLabel terminal = directActionChip(RunTerminalAction{"ls"});
        QCOMPARE(terminal.title, QStringLiteral("Open Terminal"));
        QCOMPARE(terminal.help, QStringLiteral("Open Terminal (Click to execute)"));
        const ChipLabel reveal = directActionChip(RevealInFinderAction{"/tmp"});
        QCOMPARE(reveal.symbol, QStringLiteral("folder"));
        // The type says Finder, but the user reads the more general "File Manager".
        QCOMPARE(reveal.title, QStringLiteral("Reveal in File Manager"));
        QCOMPARE(reveal.help, QStringLiteral("Reveal in File Manager (Click to execute)"));
    }

    void expandedTextHeightStaysBetween44And180() {
        QFont font;
        // A size in pixels keeps the result independent of the screen's resolution.
        font.setPixelSize(13);
        // One line of 13 pixel text needs less than 44, so the lower limit decides.
        QCOMPARE(expandedTextHeight(QStringLiteral("one line"), font), 44);
        // A space after every ten letters gives 200 words that can wrap. Their lines would need
        // far more than 180, so the upper limit decides.
        QCOMPARE(expandedTextHeight(
                     QString(2000, 'w').replace(QRegularExpression("(.{10})"), "\\1 "), font),
                 180);
    }
};

TANDLE_QTEST_MAIN(RowPresentationTest);
#include "RowPresentationTest.moc"
