/*
 * Drives the side panel view through its own buttons, menus and chips and reads back what they
 * show: texts, symbol names, style sheets and pixels. Most tests build a ChromeFixture, which sets
 * the edge, creates the view and empties the service log, so what a test then reads from the log
 * comes from its own actions. Changes made through the store reach the widgets after redraw(),
 * which runs the queued work and then syncs the view, while click() runs the main-thread work
 * itself. A redraw may replace widgets, so they are looked up by name again after a change instead
 * of being kept.
 */
#include "DockFixture.h"
#include "support/QtTestRegistry.h"

#include "app/panels/PresenterFixture.h"
#include "core/store/HistoryStore.h"
#include "tandle/dock/SidePanelCell.h"
#include "tandle/dock/SidePanelChrome.h"
#include "tandle/dock/SidePanelView.h"
#include "tandle/look/MenuBarPicture.h"
#include "tandle/look/Shade.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/system/ThumbnailCache.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace tandle;
using tandle::test::DockFixture;

namespace {

// The dock's root view on the real store; its bars are found by name among the widgets of the
// last redraw (those of earlier redraws are hidden on their way out).
struct ChromeFixture : DockFixture {
    // Declared before the view so that it is destroyed after it: members go in reverse order, and
    // the view was given this cache.
    ThumbnailCache thumbnails;
    std::unique_ptr<SidePanelView> view;

    // The first letter becomes the top row: with "cba", row 'c' sits at index 0. An empty string
    // starts with an empty store. The edge is stored as given, so a test can pass a value the view
    // does not know.
    explicit ChromeFixture(const std::string& letters = "edcba", const QString& edge = "right")
        : DockFixture(letters) {
        // Set before the view exists, so its first drawing already uses this edge.
        defaults->set("sidePanelEdge", edge);
        view = std::make_unique<SidePanelView>(
            model, SidePanelCellServices{executor, thumbnails, {}, {}, {}, {}});
        // Wide and low for the bottom layout, narrow and tall for any other edge value.
        view->resize(edge == "bottom" ? QSize(860, 230) : QSize(340, 700));
        view->show();
        // Finishes the work that building and showing the view queued, before the log is emptied.
        // In the other order its entries could land among those of the test.
        executor.runMain();
        services.log.clear();
    }

    // Goes through all widgets of that name and takes the first that is not hidden, or null when
    // there is none. isHidden() asks for the widget's own state, not its ancestors', so a widget
    // inside a hidden bar can still be returned.
    template <typename T> T* find(const QString& name) {
        for (T* w : view->findChildren<T*>(name))
            if (!w->isHidden())
                return w;
        return nullptr;
    }
    QString text(const QString& name) {
        if (auto* label = find<QLabel>(name))
            return label->text();
        if (auto* button = find<QAbstractButton>(name))
            return button->text();
        return "<none>";
    }
    QString symbol(const QString& name) {
        QWidget* w = find<QWidget>(name);
        return w ? w->property("symbol").toString() : "<none>";
    }
    // Runs the main-thread work after the press, so the caller sees its results at once. A failed
    // check here leaves this helper, not the test that called it.
    void click(const QString& name) {
        auto* button = find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
        executor.runMain();
    }
    // Store changes are drawn on the next turn; draw now.
    void redraw() {
        // The order matters: the queued work has to bring the new data in before sync() draws it.
        executor.drain();
        view->sync();
    }
    // Triggers the entry as a user's choice would. The return inside the loop also skips the
    // failure below, which is reached when no title matches.
    void chooseEdge(const QString& title) {
        auto* menuButton = find<QToolButton>("edgeMenu");
        QVERIFY(menuButton && menuButton->menu());
        for (QAction* action : menuButton->menu()->actions())
            if (action->text() == title)
                return action->trigger();
        QFAIL(qPrintable("no edge entry " + title));
    }
    // The category chips that show a number, as "name=text".
    QString chipTexts() {
        // All the chips listed here appear in the result, a star marking the chosen one; a chip
        // without a figure has nothing after its equals sign. For example "all*=All 5 favorites="
        // means All is chosen and counts 5, and Favorites shows no number. Each chip must be on
        // show, as its pointer is used directly.
        QStringList out;
        for (const char* name : {"all", "favorites", "images", "files", "tags"}) {
            auto* chip = find<QToolButton>(QString("chip-") + name);
            out << QString(name) + (chip->property("selected").toBool() ? "*" : "") + "=" +
                       chip->text();
        }
        return out.join(' ');
    }
    // The listed rows' letters in alphabetical order (the store orders tagged rows its own way).
    QString listedSet() {
        QString out = listed();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Joins the texts of the shown chips, with a star after the chosen one, as in "All Tags (3)*,
    // ● Work (2)". Hidden chips are skipped because those of an earlier drawing may still be
    // children of the bar.
    QString tagChips() {
        QStringList out;
        for (QToolButton* chip : view->tagBar().findChildren<QToolButton*>())
            if (!chip->isHidden())
                out << chip->text() + (chip->property("selected").toBool() ? "*" : "");
        return out.join(", ");
    }
};

// A desktop palette of the light or the dark scheme.
QPalette schemePalette(bool dark) {
    // Sets just the window, its text and the highlight; the other roles stay as a default palette
    // has them.
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x22, 0x24) : QColor(0xef, 0xef, 0xef));
    palette.setColor(QPalette::WindowText,
                     dark ? QColor(0xee, 0xee, 0xee) : QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Highlight,
                     dark ? QColor(0x3d, 0xae, 0xe9) : QColor(0x30, 0x8c, 0xc6));
    return palette;
}

} // namespace

// The dock's header, filters, tag bar, stack bar, empty state and footer on the real store.
class SidePanelChromeTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot first and runs headerFollowsTheEdge once per row. The column names
    // must match those fetched there.
    void headerFollowsTheEdge_data() {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("left") << "left"
                              << "Tandle Side Dock"
                              << "sidebar.left";
        QTest::newRow("right") << "right"
                               << "Tandle Side Dock"
                               << "sidebar.right";
        QTest::newRow("bottom") << "bottom"
                                << "Tandle Bottom Dock"
                                << "rectangle.bottomhalf.filled";
        // "top" is not an edge the dock offers, so the header is expected to fall back to that of
        // the right edge.
        QTest::newRow("unknown") << "top"
                                 << "Tandle Side Dock"
                                 << "sidebar.right";
    }
    void headerFollowsTheEdge() {
        QFETCH(QString, edge);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        ChromeFixture f("a", edge);
        QCOMPARE(f.text("headerTitle"), title);
        QCOMPARE(f.symbol("edgeMenu"), symbol);
        QCOMPARE(f.text("betaBadge"), QString("BETA"));
    }

    void edgeMenuStoresTheEdgeAndTellsEvenForTheSameEdge() {
        ChromeFixture f("a", "right");
        QCOMPARE(menuTitles(sidePanelEdgeMenu(f.model)),
                 (std::vector<QString>{"Left Edge", "Bottom Dock", "Right Edge"}));
        f.chooseEdge("Bottom Dock");
        QCOMPARE(f.defaults->string("sidePanelEdge"), QString("bottom"));
        QCOMPARE(f.logText(), QString("edge did change"));
        QVERIFY(f.view->isBottomLayout());
        QCOMPARE(f.text("headerTitle"), QString("Tandle Bottom Dock"));
        // Bottom is already stored, yet the choice must be reported again. The log is not emptied
        // in between, so two entries are expected.
        f.chooseEdge("Bottom Dock");
        QCOMPARE(f.logText(), QString("edge did change; edge did change"));
        f.chooseEdge("Left Edge");
        QCOMPARE(f.defaults->string("sidePanelEdge"), QString("left"));
        QVERIFY(!f.view->isBottomLayout());
        QCOMPARE(f.symbol("edgeMenu"), QString("sidebar.left"));
    }

    // Joins the menu to a real presenter: the model writes the edge into the shell's settings and
    // its callback tells the presenter, which must then move the panel.
    void edgeMenuMovesTheShownPanel() {
        DockFixture store("a");
        tandle::test::PresenterFixture shell;
        // Takes the store from one fixture and the settings from the other. The presenter belongs
        // to the shell, so the edge has to be written to the shell's settings for it to find the
        // new value.
        SidePanelModel model(
            store.store, *shell.defaults, store.executor, store.actions, {}, {},
            SidePanelServices{{}, [&shell] { shell.presenter->sidePanelEdgeDidChange(); }});
        ThumbnailCache thumbnails;
        SidePanelView view(model,
                           SidePanelCellServices{store.executor, thumbnails, {}, {}, {}, {}});
        shell.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        // The geometry need not be in place when showPanel returns, so this check repeats with the
        // event loop running until it holds or times out.
        QTRY_COMPARE(shell.presenter->sidePanel()->geometry(), QRect(1092, 33, 340, 859));
        auto* menuButton = view.findChild<QToolButton*>("edgeMenu");
        QVERIFY(menuButton);
        // The positions follow the menu order checked in the test above: 0 is Left Edge, 1 is
        // Bottom Dock.
        menuButton->menu()->actions().at(0)->trigger(); // Left Edge
        QCOMPARE(shell.defaults->string("sidePanelEdge"), QString("left"));
        // Only x changes, from 1092 to 8; the top and the size stay as they were on the right.
        QTRY_COMPARE(shell.presenter->sidePanel()->geometry(), QRect(8, 33, 340, 859));
        // The edge change may have redrawn the header and replaced the button, so the one now on
        // show is looked up before its menu is used.
        for (QToolButton* b : view.findChildren<QToolButton*>("edgeMenu"))
            if (!b->isHidden())
                menuButton = b;
        menuButton->menu()->actions().at(1)->trigger(); // Bottom Dock
        QCOMPARE(shell.defaults->string("sidePanelEdge"), QString("bottom"));
        // Only the shape is checked here: a bottom dock is wider than it is high.
        QTRY_VERIFY(shell.presenter->sidePanel()->geometry().width() >
                    shell.presenter->sidePanel()->geometry().height());
    }

    void pinAndWindowButtons() {
        ChromeFixture f("a");
        QCOMPARE(f.symbol("pin"), QString("pin"));
        QCOMPARE(f.find<QToolButton>("pin")->toolTip(), QString("Unpinned: Auto-closes on paste"));
        f.click("pin");
        // The second argument is the opposite of the value expected, here and in the check after
        // unpinning, so getting that argument back cannot pass for a stored value.
        QVERIFY(f.defaults->boolean("sidePanelPinned", false));
        QCOMPARE(f.symbol("pin"), QString("pin.fill"));
        QCOMPARE(f.find<QToolButton>("pin")->toolTip(),
                 QString("Pinned: Window stays open while working"));
        f.click("pin");
        QVERIFY(!f.defaults->boolean("sidePanelPinned", true));
        QCOMPARE(f.symbol("pin"), QString("pin"));
        // Pinning changes a setting and calls no service, so the log must still be empty before
        // Settings and Close are pressed.
        QCOMPARE(f.logText(), QString());
        f.click("settings");
        f.click("close");
        QCOMPARE(f.logText(), QString("settings; dismiss"));
        QCOMPARE(f.find<QToolButton>("settings")->toolTip(), QString("Settings (Ctrl+,)"));
    }

    void themeChangeRecoloursTheSearchSymbolAndIcon() {
        ChromeFixture f("a");
        f.defaults->set("appTheme", "tandleCream");
        f.view->sync();
        // Kept as images, not as label pointers, because the sync after the theme change may
        // replace the labels.
        const QImage cream = f.find<QLabel>("searchSymbol")->pixmap().toImage();
        const QImage creamIcon = f.find<QLabel>("headerIcon")->pixmap().toImage();
        f.defaults->set("appTheme", "systemClassic");
        f.view->sync();
        QVERIFY(f.find<QLabel>("searchSymbol")->pixmap().toImage() != cream);
        QVERIFY(f.find<QLabel>("headerIcon")->pixmap().toImage() != creamIcon);
    }

    // The desktop goes from light to dark with nothing else changed: the header, the chips, the
    // tag bar, the footer and the rows take the dark scheme's colours by themselves.
    void aLightDarkSwitchRecoloursTheBarsAndRows() {
        // The palette belongs to the whole application. A failed check returns early from the
        // test, so a destructor puts the old palette back on every way out and later tests do not
        // inherit this one.
        const QPalette before = QApplication::palette();
        struct Restore {
            QPalette palette;
            ~Restore() { QApplication::setPalette(palette); }
        } restore{before};
        // Set before the fixture is built, so the view is first drawn in the light scheme and has
        // something to change from.
        QApplication::setPalette(schemePalette(false));
        ChromeFixture f("ba");
        // With a tagged row and the Tags category chosen, the tag bar is shown and the list has a
        // row whose colour can be read.
        f.store.setItemTag(f.row('a'), f.store.createTag("Work").id);
        f.click("chip-tags");
        f.redraw();
        // Looks the widget up on each call, so after the switch it reads the sheet of the widget
        // then on show.
        auto look = [&f](const char* name) {
            QWidget* w = f.find<QWidget>(name);
            return w ? w->styleSheet() : QStringLiteral("<none>");
        };
        // Gives an invalid colour when there are no rows, which makes the comparison below fail
        // instead of reading a missing cell.
        auto rowInk = [&f] {
            const auto rows = f.view->findChildren<SidePanelCell*>();
            return rows.isEmpty()
                       ? QColor()
                       : rows.first()->sourceLabel().palette().color(QPalette::WindowText);
        };
        // Must be taken while the light palette is in force: the same call with the same theme
        // name gives the dark colours after the switch.
        const ThemePalette light = ThemePalette::forSetting("tandleCream");
        QVERIFY(look("headerTitle").contains(styleSheetColor(light.primary())));

        QApplication::setPalette(schemePalette(true));
        const ThemePalette dark = ThemePalette::forSetting("tandleCream");
        QVERIFY(dark.isDark());
        // Waits for the view to react without a sync() from the test, since the switch alone must
        // cause the redraw. Once the header has its new colour, the checks below expect the other
        // bars and the rows to have theirs too.
        QTRY_VERIFY2(look("headerTitle").contains(styleSheetColor(dark.primary())),
                     qPrintable(look("headerTitle")));
        QVERIFY2(look("chip-tags").contains(styleSheetColor(dark.accent())),
                 qPrintable(look("chip-tags")));
        QVERIFY2(look("tag-all").contains(styleSheetColor(dark.accent())),
                 qPrintable(look("tag-all")));
        QVERIFY2(look("selectToggle").contains(styleSheetColor(dark.accent())),
                 qPrintable(look("selectToggle")));
        QVERIFY2(look("footerCount").contains(styleSheetColor(dark.secondary())),
                 qPrintable(look("footerCount")));
        QVERIFY2(rowInk() == dark.primary(), qPrintable(rowInk().name(QColor::HexArgb)));
        // Finding the dark accent would not show that the light one is gone, so its absence is
        // checked as well.
        QVERIFY(!look("chip-tags").contains(styleSheetColor(light.accent())));
    }

    // The header shows the chosen menu-bar picture in its own colours, not a stand-in.
    void theHeaderShowsTheChosenMenuBarPicture() {
        ChromeFixture f("a");
        f.defaults->set("menuBarIconStyle", "cactusColor");
        f.view->sync();
        auto* icon = f.find<QLabel>("headerIcon");
        QVERIFY(icon);
        const QPixmap shown = icon->pixmap();
        // Drawn at the size and pixel ratio of the shown picture; another scale would give
        // different pixels. Both images are then converted to one format, because images of
        // different formats do not compare equal.
        const QPixmap chosen =
            menuBarPicture(QStringLiteral("cactusColor"), 16, Qt::black, shown.devicePixelRatio());
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                 chosen.toImage().convertToFormat(QImage::Format_ARGB32));
    }

    void onlyTheChosenChipCountsAndIgnoresTheSearch() {
        ChromeFixture f("edcba");
        QCOMPARE(f.chipTexts(), QString("all*=All 5 favorites= images= files= tags="));
        // The search matches no row, so the list is empty, yet the chip keeps the 5 of the whole
        // category.
        f.type("zzz");
        QCOMPARE(f.chipTexts(), QString("all*=All 5 favorites= images= files= tags="));
        QVERIFY(f.model.displayedItems().empty());
        f.type("");
        f.click("chip-favorites");
        QCOMPARE(f.chipTexts(), QString("all=All favorites*=0 images= files= tags="));
        // The chosen category is Favorites, so marking 'c' must bring its chip from 0 to 1 and
        // list that row alone.
        f.store.toggleFavorite(f.row('c'));
        f.redraw();
        QCOMPARE(f.text("chip-favorites"), QString("1"));
        QCOMPARE(f.listed(), QString("c"));
    }

    // A large history's figure is counted apart: until it is in, the chip shows none, never 0.
    void aChipWhoseFigureIsCountedApartShowsNoneUntilItIsIn() {
        ChromeFixture f("abcde");
        f.store.toggleFavorite(f.row('c'));
        f.redraw();
        // With five rows and a limit of 1, the figure is no longer counted within the click. The
        // chip stays empty until redraw() drains the executor and the count of 1 arrives.
        f.store.setCountedAtOnceRows(1);
        f.click("chip-favorites");
        QCOMPARE(f.text("chip-favorites"), QString());
        f.redraw();
        QCOMPARE(f.text("chip-favorites"), QString("1"));
        // No figure and zero are different: an absent count gives no number at all, while a
        // counted zero is written out.
        QCOMPARE(sidePanelChipCount(std::nullopt), QString());
        QCOMPARE(sidePanelTagChipText("Work", std::nullopt), QString("Work"));
        QCOMPARE(sidePanelTagChipText("Work", 0), QString("Work (0)"));
    }

    // Checks both sides of the limit: 99 clips still show "All 99", and the hundredth turns it
    // into "All 99+".
    void chipCountCapsAt99() {
        ChromeFixture f("");
        std::vector<std::string> texts;
        for (int i = 0; i < 99; ++i)
            texts.push_back("clip " + std::to_string(i));
        f.addTexts(texts);
        f.redraw();
        QCOMPARE(f.text("chip-all"), QString("All 99"));
        f.addTexts({"one more"});
        f.redraw();
        QCOMPARE(f.text("chip-all"), QString("All 99+"));
        QCOMPARE(sidePanelChipCount(0), QString("0"));
        QCOMPARE(sidePanelChipCount(100), QString("99+"));
    }

    void tagBarCountsAndChoosesTags() {
        ChromeFixture f("dcba");
        QVERIFY(f.view->tagBar().isHidden());
        f.click("chip-tags");
        QVERIFY(!f.view->tagBar().isHidden());
        // All Tags is there and chosen before any tag exists, with a count of 0.
        QCOMPARE(f.tagChips(), QString("All Tags (0)*"));
        const CustomTag work = f.store.createTag("Work");
        const CustomTag home = f.store.createTag("日本語");
        f.store.setItemTag(f.row('a'), work.id);
        f.store.setItemTag(f.row('b'), work.id);
        f.store.setItemTag(f.row('c'), home.id);
        f.redraw();
        // Two rows under Work and one under the other tag make 3 for All Tags; 'd' has no tag and
        // is neither counted nor listed.
        QCOMPARE(f.tagChips(), QString("All Tags (3)*, ● Work (2), ● 日本語 (1)"));
        QCOMPARE(f.text("chip-tags"), QString("3"));
        QCOMPARE(f.listedSet(), QString("abc"));

        // Tag chips are named after the tag's id, not its title. Choosing Work also narrows the
        // figure on the Tags chip, from 3 to 2.
        f.find<QToolButton>("tag-" + QString::fromStdString(work.id.toString()))->click();
        QCOMPARE(f.tagChips(), QString("All Tags (3), ● Work (2)*, ● 日本語 (1)"));
        QCOMPARE(f.text("chip-tags"), QString("2"));
        QCOMPARE(f.listedSet(), QString("ab"));
        // The chosen tag again goes back to all tagged items.
        f.find<QToolButton>("tag-" + QString::fromStdString(work.id.toString()))->click();
        QCOMPARE(f.state().selectedTagID, std::nullopt);
        f.find<QToolButton>("tag-" + QString::fromStdString(home.id.toString()))->click();
        // Moves the selection away from 0 first, so the check below shows that All Tags puts it
        // back.
        f.select(2);
        f.click("tag-all");
        QCOMPARE(f.state().selectedTagID, std::nullopt);
        QCOMPARE(f.state().selectedIndex, 0);

        // Another category forgets the tag; back to Tags shows All Tags chosen.
        f.find<QToolButton>("tag-" + QString::fromStdString(home.id.toString()))->click();
        // Pressing Tags while it is already the category keeps the chosen tag; it is the visit to
        // Favorites that drops it.
        f.click("chip-tags");
        QCOMPARE(f.state().selectedTagID, std::optional(home.id));
        f.click("chip-favorites");
        f.click("chip-tags");
        QCOMPARE(f.tagChips(), QString("All Tags (3)*, ● Work (2), ● 日本語 (1)"));
    }

    void deletingTheChosenTagClearsTheTagFilter() {
        ChromeFixture f("cba");
        const CustomTag work = f.store.createTag("Work");
        const CustomTag home = f.store.createTag("Home");
        f.store.setItemTag(f.row('a'), work.id);
        f.store.setItemTag(f.row('b'), home.id);
        f.click("chip-tags");
        f.find<QToolButton>("tag-" + QString::fromStdString(work.id.toString()))->click();
        QCOMPARE(f.listed(), QString("a"));
        // Tags are deleted through deleteFolder by their id. Row 'a' loses its only tag, so
        // afterwards just 'b' is listed and All Tags counts 1. The category itself must stay on
        // Tags.
        f.store.deleteFolder(work.id);
        f.redraw();
        QCOMPARE(f.state().selectedTagID, std::nullopt);
        QCOMPARE(f.state().selectedCategory, ItemCategory::tags);
        QCOMPARE(f.listed(), QString("b"));
        QCOMPARE(f.tagChips(), QString("All Tags (1)*, ● Home (1)"));
        QVERIFY(f.view->emptyState().isHidden());
    }

    // "Done" stands out of the bar: filled with the theme's accent, its title in white.
    void stackBarDoneIsFilledWithTheAccent_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("cream") << "tandleCream";
        QTest::newRow("classic") << "systemClassic";
    }
    void stackBarDoneIsFilledWithTheAccent() {
        QFETCH(QString, theme);
        ChromeFixture f("cba");
        f.defaults->set("appTheme", theme);
        f.click("selectToggle");
        f.redraw();
        auto* done = f.find<QPushButton>("stackDone");
        QVERIFY(done);
        const QImage picture = done->grab().toImage();
        const QColor accent = ThemePalette::forSetting(theme).accent();
        // Sampled near the left end at half height, to meet the fill and not the title. The
        // comparison allows 8 steps per colour channel, so small drawing differences do not fail
        // it.
        const QColor fill = picture.pixelColor(6, picture.height() / 2);
        QVERIFY2(std::abs(fill.red() - accent.red()) <= 8 &&
                     std::abs(fill.green() - accent.green()) <= 8 &&
                     std::abs(fill.blue() - accent.blue()) <= 8,
                 qPrintable(fill.name() + " is not " + accent.name()));
        // Counts nearly white pixels along the middle row, which the letters of the title cross.
        // One is enough to show a white title on the accent fill.
        int white = 0;
        for (int x = 0; x < picture.width(); ++x)
            white += qGray(picture.pixel(x, picture.height() / 2)) > 235;
        QVERIFY(white > 0); // the title
    }

    void stackBarModes() {
        ChromeFixture f("cba");
        QVERIFY(f.view->stackBar().isHidden());
        QCOMPARE(f.text("selectToggle"), QString("Select"));
        QCOMPARE(f.symbol("selectToggle"), QString("checklist"));
        f.click("selectToggle");
        QVERIFY(!f.view->stackBar().isHidden());
        QCOMPARE(f.text("stackCount"), QString("0 items staged"));
        QCOMPARE(f.text("selectToggle"), QString("Done"));
        QCOMPARE(f.symbol("selectToggle"), QString("checkmark.circle.fill"));
        auto* mode = f.find<QComboBox>("stackMode");
        QCOMPARE(mode->currentText(), QString("Paste Stack"));

        // A tap in selection mode toggles its row: 'c' and 'b' make 2, and the second tap on 'b'
        // takes it off again, leaving 1.
        f.model.handleTap(0, f.row('c'));
        f.model.handleTap(1, f.row('b'));
        QCOMPARE(f.text("stackCount"), QString("2 items staged"));
        f.model.handleTap(1, f.row('b'));
        QCOMPARE(f.text("stackCount"), QString("1 items staged"));
        // Staged rows hidden by the search still count.
        f.type("a");
        QCOMPARE(f.text("stackCount"), QString("1 items staged"));
        f.type("");

        // setCurrentIndex does not send activated(), which Qt keeps for choices made by the user,
        // so the signal is sent by hand after the index is set.
        f.find<QComboBox>("stackMode")->setCurrentIndex(1);
        emit f.find<QComboBox>("stackMode")->activated(1);
        QVERIFY(f.state().pasteStackLoops);
        f.click("stackDone");
        QVERIFY(!f.state().isSelecting);
        QVERIFY(f.state().stackSelection.empty());
        QVERIFY(f.view->stackBar().isHidden());
        // Leaving selection mode empties the staged items but keeps the loop choice, so the next
        // Select opens with "Loop Stack" and 0 items.
        QVERIFY(f.state().pasteStackLoops);
        f.click("selectToggle");
        QCOMPARE(f.find<QComboBox>("stackMode")->currentText(), QString("Loop Stack"));
        QCOMPARE(f.text("stackCount"), QString("0 items staged"));

        // The footer's Done leaves too, with nothing staged.
        f.model.handleTap(0, f.row('c'));
        f.click("selectToggle");
        QVERIFY(!f.state().isSelecting);
        QVERIFY(f.state().stackSelection.empty());
        // Unstaging the only staged item leaves selection mode.
        f.click("selectToggle");
        // The first tap stages 'c', the second takes away the last staged item, and the toggle
        // must read "Select" again without a press on Done.
        f.model.handleTap(0, f.row('c'));
        f.model.handleTap(0, f.row('c'));
        QCOMPARE(f.text("selectToggle"), QString("Select"));
    }

    void emptyStatesAndFooter() {
        ChromeFixture f("a");
        // One clip is written in the singular; 0 clips, further down, takes the plural.
        QCOMPARE(f.text("footerCount"), QString("1 clip"));
        QVERIFY(f.view->emptyState().isHidden());
        f.type("nothing like it");
        QVERIFY(!f.view->emptyState().isHidden());
        QCOMPARE(f.symbol("emptySymbol"), QString("magnifyingglass"));
        QCOMPARE(f.text("emptyText"), QString("No matches found"));
        QCOMPARE(f.text("footerCount"), QString("0 clips"));
        QVERIFY(!f.find<QToolButton>("clearSearch")->isHidden());

        // 'a' is not a favourite, so the list stays empty even after the search is cleared. That
        // brings up the other empty state, the one without a search text.
        f.click("chip-favorites");
        // Set to something other than 0, so the check after clearing shows that the selection was
        // reset.
        f.select(3);
        f.click("clearSearch");
        QCOMPARE(f.state().searchQuery, std::string());
        QCOMPARE(f.state().selectedIndex, 0);
        QVERIFY(f.find<QToolButton>("clearSearch") == nullptr ||
                f.find<QToolButton>("clearSearch")->isHidden());
        QCOMPARE(f.symbol("emptySymbol"), QString("doc.on.clipboard"));
        QCOMPARE(f.text("emptyText"), QString("No clipboard history"));

        // Select with an empty list turns selection mode on with nothing staged.
        f.click("selectToggle");
        QCOMPARE(f.text("stackCount"), QString("0 items staged"));
        QVERIFY(!f.view->emptyState().isHidden());
    }
};

// The test class is defined in a source file and uses Q_OBJECT, so its generated moc code is
// included at the end, where the class is already known.
TANDLE_QTEST_MAIN(SidePanelChromeTest);
#include "SidePanelChromeTest.moc"
