/*
 * Checks the side dock's cells at two levels. The rules for fill, border, header mark, source name
 * and content block are plain functions, called with hand-made flags or items, mostly from tables:
 * a slot ending in _data fills rows, and Qt Test runs the slot of the same name once for each row.
 * Layout, visibility and clicks are checked on real cells, which CellFixture builds over the dock
 * fixture's store and services. Their callbacks write to a log in the fixture, so a cell must be
 * destroyed before the fixture that made it.
 */
#include "DockFixture.h"
#include "app/gallery/DrawnText.h"
#include "support/QtTestRegistry.h"

#include "tandle/dock/SidePanelCell.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/presentation/LineLimitedLabel.h"
#include "tandle/system/ThumbnailCache.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <fstream>

using namespace tandle;
using tandle::test::DockFixture;

namespace {

// The expected colours are computed from this palette, so it has to be the theme and scheme passed
// to the functions under test.
const ThemePalette cream(AppTheme::tandleCream, ColorScheme::light);

// Scales the alpha the colour already has instead of replacing it, so a translucent palette colour
// stays proportionally translucent. The colour comes in by value, which leaves the palette's own
// untouched.
QColor at(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// The single character U+2026, so a text cut with three full stops would not match.
const QString ellipsis(QChar(0x2026));

// The lines the cell's content block draws, laid out as shown: a row 316 wide, a card as it is.
QStringList drawnContent(SidePanelCell& cell) {
    // A row's height depends on how its text wraps at the given width, so the height is asked for
    // at 316 and set together with it.
    if (cell.form() == SidePanelCellForm::row)
        cell.resize(316, cell.heightForWidth(316));
    // Showing the cell and running the event loop lets pending layout and paint events finish.
    // Before that the text block may not have its final size, and the lines read from it could
    // break elsewhere.
    cell.show();
    QCoreApplication::processEvents();
    QWidget* text = cell.findChild<QWidget*>(QStringLiteral("contentText"));
    // A missing block gives a marker text, so the comparison in the calling test fails with a
    // readable message instead of dereferencing null.
    return text ? tandle::test::DrawnText::of(*text) : QStringList{"<no content text>"};
}

const DetectedColor red{"#FF0000", 1, 0, 0, 1};
// Carries an alpha of its own, 0.5, to show that the tint multiplies with it: a fill at 0.12 comes
// out at 0.5 × 0.12 = 0.06.
const DetectedColor halfBlue{"#0000FF", 0, 0, 1, 0.5};

// The counterpart of at() for a detected colour: channels run from 0 to 1, and the colour's own
// alpha is multiplied by the opacity.
QColor of(const DetectedColor& c, double opacity) {
    QColor color = QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
    color.setAlphaF(float(c.alpha * opacity));
    return color;
}

// "staged selected hovered red blue" → flags.
SidePanelCellFlags flagsOf(const QString& words) {
    // An empty string gives an empty list and so the default flags. A word not looked up below is
    // ignored without notice, so a misspelt one in a table row tests the plain state.
    const QStringList list = words.split(' ', Qt::SkipEmptyParts);
    SidePanelCellFlags f;
    f.staged = list.contains("staged");
    f.selected = list.contains("selected");
    f.hovered = list.contains("hovered");
    if (list.contains("red"))
        f.color = red;
    // Comes after red, so with both words given blue would win.
    if (list.contains("blue"))
        f.color = halfBlue;
    return f;
}

// A row or card on the real store, its services at hand.
struct CellFixture : DockFixture {
    // Declared ahead of services, whose initialiser names it: members are constructed in the order
    // of declaration and destroyed in reverse.
    ThumbnailCache thumbnails;
    // The closures capture this, so the fixture must stay in place while they are in use. The time
    // text is fixed, which keeps the tests independent of the clock. The application icon is not
    // set here; a test that wants one assigns appIcon before it calls make.
    SidePanelCellServices services{
        executor,
        thumbnails,
        [this](const ClipboardItem& item) { return store.imageURL(item); },
        {},
        [](const ClipboardItem&) { return QStringLiteral("5 min ago"); },
        {}};
    // The words written by the callbacks that make() installs, in the order they ran. Inside this
    // struct and through a CellFixture the name means this list, not the actions that DockFixture
    // hands to its model.
    std::vector<std::string> actions;

    // Builds a cell without a parent, owned by the caller and not yet shown. The theme setting is
    // the same cream as the palette above. Its callbacks hold a pointer to this fixture.
    std::unique_ptr<SidePanelCell> make(SidePanelCellForm form, const ClipboardItem& item,
                                        SidePanelCellFlags flags = {}, bool timestamps = true) {
        SidePanelCellActions a;
        a.tap = [this] { actions.push_back("tap"); };
        a.toggleFavorite = [this] { actions.push_back("favorite"); };
        a.preview = [this] { actions.push_back("preview"); };
        a.remove = [this] { actions.push_back("remove"); };
        return std::make_unique<SidePanelCell>(form, item, flags, QStringLiteral("tandleCream"),
                                               timestamps, services, std::move(a));
    }
    // Adds a text and returns a copy of the first listed item. This relies on the newest item
    // being listed first, since DockFixture has already put its notes in the store, and on a text
    // being listed without running the executor.
    ClipboardItem text(const std::string& value) {
        store.addText(value, std::nullopt, std::nullopt);
        return store.items.get().front();
    }
    // A starred text's row, shown.
    std::unique_ptr<SidePanelCell> starredRow(const std::string& value,
                                              const SidePanelCellFlags& flags) {
        // This copy was taken before the star was set, so the row is built from a fresh look at
        // the front of the list; built from the copy it would show no star.
        ClipboardItem item = text(value);
        store.toggleFavorite(item);
        auto row = make(SidePanelCellForm::row, store.items.get().front(), flags);
        // A child widget counts as visible only once its ancestors are shown, and the tests ask
        // isVisible() of the header's parts.
        row->show();
        return row;
    }
};

} // namespace

// Rows and cards: their fill and border rules, the header line and the content block per kind.
class SidePanelCellTest : public QObject {
    Q_OBJECT

private slots:
    // The rows spell out which flag wins. In a row, staged or selected takes the selection fill
    // and staged decides the border; in a card only selected changes the fill and it also decides
    // the border. A detected colour gives way to the selection fill but beats the hover fill, and
    // hovering then shows in a stronger, wider border.
    void fillAndBorder_data() {
        QTest::addColumn<bool>("card");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("stroke");
        QTest::addColumn<double>("width");
        const QColor accent = cream.accent(), selection = cream.selection();
        const QColor primary = cream.primary(), cardBackground = cream.cardBackground();
        const auto row = [](const char* name, bool card, const char* flags, QColor fill,
                            QColor stroke, double width) {
            QTest::newRow(name) << card << QString(flags) << fill << stroke << width;
        };
        row("row plain", false, "", at(primary, 0.02), at(primary, 0.06), 1);
        row("row hovered", false, "hovered", cardBackground, at(primary, 0.06), 1);
        row("row selected", false, "selected", selection, at(accent, 0.3), 1);
        row("row staged", false, "staged", selection, at(accent, 0.4), 1);
        row("row staged and selected", false, "staged selected", selection, at(accent, 0.4), 1);
        row("row red", false, "red", of(red, 0.12), of(red, 0.25), 1);
        row("row red hovered", false, "red hovered", of(red, 0.12), of(red, 0.6), 1.2);
        // With the colour's own alpha of 0.5 the fill ends at 0.06 and the border at 0.125.
        row("row half blue", false, "blue", of(halfBlue, 0.12), of(halfBlue, 0.25), 1);
        row("row red selected", false, "red selected", selection, at(accent, 0.3), 1);
        row("card plain", true, "", at(primary, 0.03), at(primary, 0.06), 1);
        row("card hovered", true, "hovered", cardBackground, at(primary, 0.06), 1);
        row("card selected", true, "selected", selection, at(accent, 0.4), 1.5);
        // Staging alone marks a card by its border only, whereas a staged row above also takes the
        // selection fill.
        row("card staged keeps its fill", true, "staged", at(primary, 0.03), at(accent, 0.3), 1);
        row("card staged and selected", true, "staged selected", selection, at(accent, 0.4), 1.5);
        row("card staged red", true, "staged red", of(red, 0.12), at(accent, 0.3), 1);
        row("card red hovered", true, "red hovered", of(red, 0.12), of(red, 0.6), 1.2);
    }
    void fillAndBorder() {
        QFETCH(bool, card);
        QFETCH(QString, flags);
        QFETCH(QColor, fill);
        QFETCH(QColor, stroke);
        QFETCH(double, width);
        const auto form = card ? SidePanelCellForm::card : SidePanelCellForm::row;
        // Colours are compared exactly, without tolerance, so the expected values go through the
        // same float alpha as a QColor keeps.
        QCOMPARE(sidePanelFill(form, flagsOf(flags), cream), fill);
        const SidePanelStroke border = sidePanelBorder(form, flagsOf(flags), cream);
        QCOMPARE(border.color, stroke);
        QCOMPARE(border.width, width);
    }

    // The first nine show their Ctrl+digit badge; selection mode shows the staging mark instead.
    void headerLead_data() {
        // Enum values travel as int, a type Qt Test can store and print without further
        // declarations.
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("selecting");
        QTest::addColumn<bool>("staged");
        QTest::addColumn<int>("lead");
        QTest::newRow("first") << 1 << false << false << int(SidePanelLead::shortcutBadge);
        QTest::newRow("ninth") << 9 << false << false << int(SidePanelLead::shortcutBadge);
        QTest::newRow("tenth") << 10 << false << false << int(SidePanelLead::none);
        QTest::newRow("selecting") << 1 << true << false << int(SidePanelLead::unstagedMark);
        // Position 12 is past the last badge and still has a mark: in selection mode the position
        // plays no part.
        QTest::newRow("staged") << 12 << true << true << int(SidePanelLead::stagedMark);
    }
    void headerLead() {
        QFETCH(int, position);
        QFETCH(bool, selecting);
        QFETCH(bool, staged);
        QFETCH(int, lead);
        SidePanelCellFlags f;
        f.positionNumber = position;
        f.isSelecting = selecting;
        f.staged = staged;
        QCOMPARE(int(sidePanelLead(f)), lead);
    }

    void shortcutBadgeReadsCtrl() { QCOMPARE(sidePanelShortcutText(3), QStringLiteral("Ctrl+3")); }

    // An empty app or path column means the field is left unset. The first row also checks that a
    // name outside ASCII survives the trip through UTF-8.
    void sourceName_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("originalPath");
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << int(ItemKind::text) << "Éditeur 文字"
                               << ""
                               << "Éditeur 文字";
        QTest::newRow("screenshot") << int(ItemKind::image) << ""
                                    << "/tmp/s.png"
                                    << "Screenshot";
        QTest::newRow("plain image") << int(ItemKind::image) << ""
                                     << ""
                                     << "Clipboard";
        // The same kind of field that makes an image a screenshot changes nothing for a text: the
        // path counts only for images.
        QTest::newRow("text with a path") << int(ItemKind::text) << ""
                                          << "/x"
                                          << "Clipboard";
    }
    void sourceName() {
        QFETCH(int, kind);
        QFETCH(QString, app);
        QFETCH(QString, originalPath);
        QFETCH(QString, name);
        ClipboardItem item;
        item.kind = ItemKind(kind);
        if (!app.isEmpty())
            item.sourceAppName = app.toStdString();
        if (!originalPath.isEmpty())
            item.originalPath = originalPath.toStdString();
        QCOMPARE(sidePanelSourceName(item), name);
    }

    // Which block each kind shows, first rule that applies.
    void contentPerKind_data() {
        // The imageFile column says whether a stored picture can be found. Without one an image
        // falls back to its text, judged like a text item's, and with no text either it shows
        // nothing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("imageFile");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("content");
        const auto row = [](const char* name, ItemKind kind, const char* text, bool image,
                            const char* file, SidePanelContent content) {
            QTest::newRow(name) << int(kind) << QString::fromUtf8(text) << image << QString(file)
                                << int(content);
        };
        using C = SidePanelContent;
        row("image", ItemKind::image, "", true, "", C::thumbnail);
        row("image without file, with text", ItemKind::image, "caption", false, "", C::plainText);
        row("image without file, colour text", ItemKind::image, "#ff0000", false, "", C::colorLine);
        row("image without file or text", ItemKind::image, "", false, "", C::none);
        row("text", ItemKind::text, "hello", false, "", C::plainText);
        // Unlike an image without text, an empty text item keeps its plain text block.
        row("empty text", ItemKind::text, "", false, "", C::plainText);
        row("arabic", ItemKind::text, "مرحبا بالعالم", false, "", C::plainText);
        row("emoji", ItemKind::text, "🙂 done", false, "", C::plainText);
        row("colour code", ItemKind::text, "#FF0000", false, "", C::colorLine);
        row("rgba", ItemKind::text, "rgba(0, 0, 255, 0.5)", false, "", C::colorLine);
        row("file", ItemKind::file, "", false, "a.pdf", C::fileLabel);
        row("file without text or name", ItemKind::file, "", false, "", C::fileLabel);
    }
    void contentPerKind() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, imageFile);
        QFETCH(QString, fileName);
        QFETCH(int, content);
        ClipboardItem item;
        item.kind = ItemKind(kind);
        // A text item gets its text even when it is empty, so the "empty text" row tests a present
        // but empty string. For the other kinds an empty column means no text at all.
        if (!text.isEmpty() || item.kind == ItemKind::text)
            item.text = text.toStdString();
        if (!fileName.isEmpty())
            item.fileName = fileName.toStdString();
        QCOMPARE(int(sidePanelContent(item, imageFile, std::nullopt)), content);
    }

    // One item is filled step by step, so the order of the steps matters: first the bare fallback,
    // then the path, then the name. The path is still set when the name is added, which shows that
    // the name wins.
    void fileLabel() {
        ClipboardItem item;
        item.kind = ItemKind::file;
        QCOMPARE(sidePanelFileText(item), QStringLiteral("File"));
        QCOMPARE(sidePanelFileSymbol(item), QStringLiteral("doc.fill"));
        item.filePath = "/home/u/Видео/clip.mov";
        QCOMPARE(sidePanelFileText(item), QStringLiteral("/home/u/Видео/clip.mov"));
        QCOMPARE(sidePanelFileSymbol(item), QStringLiteral("video.fill"));
        item.fileName = "clip.mov";
        QCOMPARE(sidePanelFileText(item), QStringLiteral("clip.mov"));
    }

    // Only text items tint their cell with a colour they hold.
    void detectedColourOnlyForTexts() {
        // The kind stays at its default, which has to be text for the first check to hold. The
        // image is a copy differing only in kind, so the kind alone turns the colour off.
        ClipboardItem text;
        text.text = "#FF0000";
        QVERIFY(sidePanelDetectedColor(text));
        ClipboardItem image = text;
        image.kind = ItemKind::image;
        QVERIFY(!sidePanelDetectedColor(image));
    }

    // A row and a card of a ten-line text: 4 lines and 3, the row with its time, the card
    // never; the card is 190 × 105.
    void rowAndCardOfALongText() {
        CellFixture f;
        std::string lines;
        for (int i = 1; i <= 10; ++i)
            lines += "line " + std::to_string(i) + "\n";
        const ClipboardItem item = f.text(lines);
        auto row = f.make(SidePanelCellForm::row, item);
        auto card = f.make(SidePanelCellForm::card, item);
        QCOMPARE(row->content(), SidePanelContent::plainText);
        QCOMPARE(row->textLabel()->property("maxLines").toInt(), 4);
        QCOMPARE(card->textLabel()->property("maxLines").toInt(), 3);
        QCOMPARE(drawnContent(*row),
                 (QStringList{"line 1", "line 2", "line 3", "line 4" + ellipsis}));
        QCOMPARE(drawnContent(*card), (QStringList{"line 1", "line 2", "line 3" + ellipsis}));
        QVERIFY(row->timeLabel());
        QCOMPARE(row->timeLabel()->text(), QStringLiteral("5 min ago"));
        // The card was made with timestamps on, as the row was, so it is the form that drops the
        // time.
        QVERIFY(!card->timeLabel());
        QCOMPARE(card->size(), QSize(190, 105));
        QVERIFY(row->sourceLabel().wordWrap());
        QVERIFY(!card->sourceLabel().wordWrap());
        QCOMPARE(row->sourceLabel().text(), QStringLiteral("Clipboard"));
        // Same item and form with timestamps off: the setting alone removes the label.
        auto untimed = f.make(SidePanelCellForm::row, item, {}, false);
        QVERIFY(!untimed->timeLabel());
    }

    // A file named with 120 characters: its card and its row draw two lines of the name, the
    // second ending with "…", within the cell.
    void aLongFileNameIsCutWithAnEllipsis() {
        CellFixture f;
        std::string name = "quarterly_report_for_the_northern_region_with_every_appendix_";
        // The stem has 61 characters, so 120 − 61 − 4 = 55 letters x are added, then the 4 of
        // ".pdf". The size is read before anything is appended.
        name += std::string(120 - name.size() - 4, 'x') + ".pdf";
        QCOMPARE(name.size(), std::size_t(120));
        const std::filesystem::path file = f.dir / name;
        // The temporary stream closes at the end of the statement, so the contents are written out
        // before the store is given the path.
        std::ofstream(file) << "figures";
        f.store.addFile(file, std::nullopt, std::nullopt);
        // Adding a file leaves work to the executor. Until it has run, the front of the list may
        // still be one of the fixture's notes, which the check of the kind below would catch.
        f.executor.drain();
        const ClipboardItem item = f.store.items.get().front();
        QCOMPARE(item.kind, ItemKind::file);
        for (SidePanelCellForm form : {SidePanelCellForm::card, SidePanelCellForm::row}) {
            auto cell = f.make(form, item);
            QCOMPARE(cell->content(), SidePanelContent::fileLabel);
            const QStringList lines = drawnContent(*cell);
            QCOMPARE(lines.size(), 2);
            QVERIFY2(lines.last().endsWith(ellipsis), qPrintable(lines.join('|')));
            // The first line must be an uncut beginning of the name; only the last may carry the
            // ellipsis.
            QVERIFY(QString::fromStdString(name).startsWith(lines.first()));
            // Read after drawnContent, which has laid the cell out. The block's position is
            // relative to its own parent, so it is mapped to the cell before the two rectangles
            // are compared.
            QWidget* text = cell->findChild<QWidget*>(QStringLiteral("contentText"));
            const QRect inCell(text->mapTo(cell.get(), QPoint(0, 0)), text->size());
            QVERIFY(cell->rect().contains(inCell));
            // Text advances are fractional while widget widths are whole pixels, hence the half
            // pixel of tolerance.
            const QFontMetricsF metrics(text->font());
            for (const QString& line : lines)
                QVERIFY(metrics.horizontalAdvance(line) <= text->width() + 0.5);
        }
    }

    // A colour code gets the swatch and the text in both forms; a stored picture its thumbnail.
    void colourLineAndThumbnail() {
        // Neither cell is shown here: the content is chosen and its child widgets exist as soon as
        // the cell is built.
        CellFixture f;
        auto colour = f.make(SidePanelCellForm::card, f.text("#00FF00"));
        QCOMPARE(colour->content(), SidePanelContent::colorLine);
        QVERIFY(colour->findChild<QWidget*>(QStringLiteral("swatch")));
        // One line fewer than a card's plain text, which gets 3.
        QCOMPARE(colour->textLabel()->property("maxLines").toInt(), 2);
        const ClipboardItem shot = f.addImage(std::string("/tmp/shot.png"));
        auto picture = f.make(SidePanelCellForm::row, shot);
        QCOMPARE(picture->content(), SidePanelContent::thumbnail);
        QVERIFY(picture->findChild<QWidget*>(QStringLiteral("thumbnail")));
        QCOMPARE(picture->sourceLabel().text(), QStringLiteral("Shot"));
    }

    // The badge shows for the first nine; hover swaps the favourite star for the three buttons;
    // the flags change without a rebuild.
    void headerFollowsTheFlags() {
        // A single row goes through successive flag sets, so each step starts from the state the
        // one before it left behind.
        CellFixture f;
        SidePanelCellFlags flags;
        flags.positionNumber = 2;
        auto row = f.starredRow("star me", flags);
        QVERIFY(row->badgeLabel().isVisible());
        QCOMPARE(row->badgeLabel().text(), QStringLiteral("Ctrl+2"));
        QVERIFY(row->favoriteStar().isVisible());
        // Null until the first hover. After that the buttons are kept and merely hidden, which is
        // why they can be used without a null check once the hover ends.
        QVERIFY(!row->hoverButtons());
        flags.hovered = true;
        row->setFlags(flags);
        QVERIFY(!row->favoriteStar().isVisible());
        QVERIFY(row->hoverButtons() && row->hoverButtons()->isVisible());
        flags.hovered = false;
        row->setFlags(flags);
        QVERIFY(!row->hoverButtons()->isVisible());
        QVERIFY(row->favoriteStar().isVisible());
        flags.hovered = true;
        flags.isSelecting = true;
        row->setFlags(flags);
        QVERIFY(!row->badgeLabel().isVisible());
        // Selection mode is switched off before the position changes; otherwise it would hide the
        // badge by itself and position 10 would prove nothing.
        flags.isSelecting = false;
        flags.positionNumber = 10;
        row->setFlags(flags);
        QVERIFY(!row->badgeLabel().isVisible());
    }

    // Without an application icon the source's name follows the badge at once; with one, the
    // icon stands between them.
    void aRowWithoutAnIconLeavesNoGap() {
        CellFixture f;
        SidePanelCellFlags flags;
        flags.positionNumber = 1;
        auto bare = f.make(SidePanelCellForm::row, f.text("no source"), flags);
        bare->resize(320, bare->sizeHint().height());
        bare->show();
        QCoreApplication::processEvents();
        QCOMPARE(bare->sourceLabel().text(), QStringLiteral("Clipboard"));
        QVERIFY(!bare->findChild<QLabel*>(QStringLiteral("sourceIcon")));
        // QRect::right() is the last pixel inside, x + width − 1, so one more is subtracted to
        // count the pixels between. A badge ending at 49 and a name starting at 56 leave 56 − 49 −
        // 1 = 6. Both positions are relative to a parent, so this holds only while the two share
        // one.
        const int gap = bare->sourceLabel().x() - bare->badgeLabel().geometry().right() - 1;
        QCOMPARE(gap, 6);
        // Set between the two cells: the first is already built without an icon, and the second is
        // made with it.
        f.services.appIcon = [](const ClipboardItem&) {
            QImage icon(12, 12, QImage::Format_ARGB32);
            icon.fill(Qt::red);
            return icon;
        };
        auto withIcon = f.make(SidePanelCellForm::row, f.text("with source"), flags);
        withIcon->resize(320, withIcon->sizeHint().height());
        withIcon->show();
        QCoreApplication::processEvents();
        auto* icon = withIcon->findChild<QLabel*>(QStringLiteral("sourceIcon"));
        QVERIFY(icon && icon->isVisible());
        QCOMPARE(withIcon->sourceLabel().x() - icon->geometry().right() - 1, 6);
    }

    // A row that is never hovered has no style sheet of its own but the badge's: each sheet
    // brings a style object and a polish per widget, and a dock holds many rows. The name and
    // time take their colours from the palette; the hover buttons come with the first hover,
    // between the stretch and the star, where they always were.
    void rowsCarryNoStyleSheetsTheyDoNotNeed() {
        CellFixture f;
        SidePanelCellFlags flags;
        // Gives the row a badge, so the search for style sheets has one to find and an empty
        // result cannot pass.
        flags.positionNumber = 1;
        auto row = f.starredRow("plain", flags);
        row->resize(320, row->sizeHint().height());
        QStringList sheets;
        // Searches children at any depth. A widget with a sheet but no object name adds an empty
        // string, which still breaks the comparison.
        for (const QWidget* child : row->findChildren<QWidget*>())
            if (!child->styleSheet().isEmpty())
                sheets << child->objectName();
        QCOMPARE(sheets, QStringList{QStringLiteral("shortcutBadge")});
        // Stands for the three hover buttons, which must not exist before the first hover.
        QVERIFY(!row->findChild<QWidget*>(QStringLiteral("favoriteButton")));
        const ThemePalette palette = ThemePalette::forSetting(QStringLiteral("tandleCream"));
        QCOMPARE(row->sourceLabel().palette().color(QPalette::WindowText), palette.primary());
        QVERIFY(row->timeLabel());
        QCOMPARE(row->timeLabel()->palette().color(QPalette::WindowText), palette.secondary());
        flags.hovered = true;
        row->setFlags(flags);
        // The buttons have only just been created, so the layout has to run before their geometry
        // means anything.
        QCoreApplication::processEvents();
        QWidget* buttons = row->hoverButtons();
        QVERIFY(buttons && buttons->isVisible());
        QCOMPARE(buttons->findChildren<QToolButton*>().size(), 3);
        // After the stretch, where the star was: flush with the row's right edge.
        QCOMPARE(buttons->geometry().right(), row->width() - 1 - 10);
    }

    // A click taps; the hover buttons run their own actions and not the tap.
    void clicksAndHoverButtons() {
        CellFixture f;
        SidePanelCellFlags flags;
        flags.hovered = true;
        auto card = f.make(SidePanelCellForm::card, f.text("click"), flags);
        card->show();
        // In a card of 190 × 105 this is the middle, 15 pixels above the bottom edge, well below
        // the header and its buttons.
        QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(95, 90));
        auto* favourite = card->findChild<QWidget*>(QStringLiteral("favoriteButton"));
        auto* trash = card->findChild<QWidget*>(QStringLiteral("deleteButton"));
        QVERIFY(favourite && trash);
        QTest::mouseClick(favourite, Qt::LeftButton);
        QTest::mouseClick(trash, Qt::LeftButton);
        // Compares the whole log. A button that let its click through to the card would add
        // another "tap" and fail here.
        QCOMPARE(f.actions, (std::vector<std::string>{"tap", "favorite", "remove"}));
    }
};

// The test class uses Q_OBJECT in a source file, so the moc output has to be included after it;
// without that its meta-object would be undefined when linking.
TANDLE_QTEST_MAIN(SidePanelCellTest);
#include "SidePanelCellTest.moc"
