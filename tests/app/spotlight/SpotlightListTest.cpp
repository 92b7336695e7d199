/*
 * Checks how the result list answers to clicks, menus, hovering and scrolling. Some tests call the
 * model directly, which is enough for the rules on picks, menus and the preview. Others put the
 * real view on screen through ShownList, because mouse positions, paging and scrolling depend on
 * laid-out rows. Both kinds work on a SpotlightFixture with its store and end by reading state or
 * log. Changes may be queued, so the executor, or settle() for a shown list, is run before results
 * that depend on them.
 */
#include "SpotlightFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/MenuEntry.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/spotlight/SpotlightResultList.h"
#include "tandle/spotlight/SpotlightResultModel.h"
#include "tandle/system/ThumbnailCache.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

using namespace tandle;
using tandle::test::SpotlightFixture;
namespace layout = tandle::spotlight_layout;

namespace {

// The real view in its real panel, shown.
struct ShownList {
    SpotlightFixture& f;
    // Members are initialised in the order of declaration. The view is built from the thumbnail
    // cache, so the cache has to stand before it, and being declared before the panel it is also
    // destroyed after it.
    ThumbnailCache thumbnails;
    PopoverPanel panel;
    SpotlightHUDView* view;
    bool exposed = false;

    // Shows the panel and waits until the window is exposed. The result is only stored: a failing
    // QVERIFY would merely return from this constructor, so each test checks "exposed" itself. The
    // log is cleared last, after settling, to drop what showing the panel logged.
    explicit ShownList(SpotlightFixture& fixture)
        : f(fixture), panel(layout::panelSize, layout::cornerRadius, *fixture.defaults),
          view(new SpotlightHUDView(fixture.model, fixture.controller, thumbnails)) {
        panel.setContentView(view);
        panel.makeKeyAndOrderFront();
        exposed = QTest::qWaitForWindowExposed(&panel);
        settle();
        f.services.log.clear();
    }
    // Executor work can trigger Qt events such as layout, and handling those can queue new
    // executor work. Three alternating rounds let such a chain run on, while the fixed count keeps
    // it from looping forever.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            f.executor.runMain();
            QCoreApplication::processEvents();
        }
    }
    SpotlightResultList& list() { return view->resultList(); }
    QPoint rowCentre(int row) { return list().rowRect(row).center(); }
};

} // namespace

// The result list: clicks, the context menu, the selection handler and paging on a real store.
class SpotlightListTest : public QObject {
    Q_OBJECT

private slots:
    // Rows "edcba" top to bottom; each row: picks before, the click, and the outcome.
    void clickRules_data() {
        // Row numbers count from 0, so 1 is b, 2 is c and 3 is d. The expected line has the same
        // form as in the key map test: category, highlight, query, picks, log.
        QTest::addColumn<QString>("picks");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("click"); // "plain", "double", "ctrl", "shift", "ctrl+shift"
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain click highlights") << "" << 2 << "plain"
                                                << "All | c |  | - | ";
        QTest::newRow("double click pastes") << "" << 2 << "double"
                                             << "All | c |  | - | select note c";
        QTest::newRow("ctrl picks") << "" << 1 << "ctrl"
                                    << "All | b |  | b | ";
        // The clicked row is highlighted even when the click removes its pick: "db" loses b and
        // the highlight is on b.
        QTest::newRow("ctrl on a pick unpicks") << "db" << 1 << "ctrl"
                                                << "All | b |  | d | ";
        // Once something is picked, a plain click toggles like a Ctrl click, so d joins behind e.
        QTest::newRow("plain with picks toggles") << "e" << 3 << "plain"
                                                  << "All | d |  | ed | ";
        // The two clicks cancel out: the first turns "e" into "ed", the second removes d again.
        // Nothing is pasted, since the log stays empty.
        QTest::newRow("double with picks never pastes") << "e" << 3 << "double"
                                                        << "All | d |  | e | ";
        // The anchor is the pick d and the click lands on b. d keeps its place at the front, and
        // the rest of the range follows from top to bottom, giving "dbc".
        QTest::newRow("shift picks the range from the anchor") << "d" << 1 << "shift"
                                                               << "All | b |  | dbc | ";
        QTest::newRow("ctrl+shift is a range too") << "d" << 1 << "ctrl+shift"
                                                   << "All | b |  | dbc | ";
    }
    void clickRules() {
        QFETCH(QString, picks);
        QFETCH(int, row);
        QFETCH(QString, click);
        QFETCH(QString, expected);
        SpotlightFixture f;
        f.pick(picks);
        // Substring tests rather than equality, so that "ctrl+shift" sets both flags.
        const bool shift = click.contains(QLatin1String("shift"));
        const bool ctrl = click.contains(QLatin1String("ctrl"));
        // The last value is the click count. A double click reaches the model as two calls, first
        // with 1 and then with 2, so the effect of the first click is part of the result.
        f.model.handleRowClick(row, {shift, ctrl, 1});
        if (click == QLatin1String("double"))
            f.model.handleRowClick(row, {false, false, 2});
        f.executor.runMain();
        QCOMPARE(f.describe(), expected);
    }

    // Real mouse presses: the first click of a double click highlights, the second pastes.
    void realDoubleClickHighlightsThenPastes() {
        SpotlightFixture f;
        ShownList shown(f);
        QVERIFY(shown.exposed);
        QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, {}, shown.rowCentre(3));
        shown.settle();
        QCOMPARE(f.describe(), QStringLiteral("All | d |  | - | "));
        QTest::mouseDClick(shown.list().viewport(), Qt::LeftButton, {}, shown.rowCentre(3));
        shown.settle();
        // One entry for the whole sequence: the single click before it pasted nothing.
        QCOMPARE(f.logText(), QStringLiteral("select note d"));
        QTest::mouseClick(shown.list().viewport(), Qt::LeftButton, Qt::ControlModifier,
                          shown.rowCentre(1));
        shown.settle();
        QCOMPARE(f.picks(), QStringLiteral("b"));
    }

    void contextMenuEntriesPerKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        // The shared start fits items that are neither favourites nor tagged. The favourite tagged
        // row is written out in full because two of these titles change for it. Each "—" is a
        // separator.
        const QString head = "Copy, Quick Look (Space), —, Favorite Item, Add Tag, ";
        QTest::newRow("text") << "text" << head + "—, Edit Text…, Transform Text, —, Delete";
        QTest::newRow("link text")
            << "link" << head + "—, example.com, —, Edit Text…, Transform Text, —, Delete";
        QTest::newRow("image") << "image" << head + "—, Annotate Image…, —, Delete";
        QTest::newRow("file") << "file" << head + "—, Delete";
        QTest::newRow("favourite tagged text")
            << "favtag"
            << "Copy, Quick Look (Space), —, Unfavorite Item, Change Tag, —, Edit Text…, Transform "
               "Text, —, Delete";
    }
    void contextMenuEntriesPerKind() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        SpotlightFixture f;
        // A copy of row c, used unchanged for the "text" kind. The other kinds replace it below.
        ClipboardItem item = f.row('c');
        if (kind == QLatin1String("link")) {
            f.store.addText("https://example.com/page", std::string("org.example.web"),
                            std::string("Web"));
            // A newly added item comes first in the store, so front() is the link just added.
            item = f.store.items.get().front();
        } else if (kind == QLatin1String("image")) {
            item = f.addImage(std::string("/tmp/shot.png"));
        } else if (kind == QLatin1String("file")) {
            f.store.addFiles({"/tmp/report.pdf"}, std::string("org.example.files"),
                             std::string("Files"));
            item = f.store.items.get().front();
        } else if (kind == QLatin1String("favtag")) {
            f.store.toggleFavorite(item);
            const Uuid tag = f.store.createFolder("Work").id;
            // The item is read from the store again before each further step. The local copy was
            // taken before the favourite was set and would not show the changes made since.
            f.store.setItemFolder(*f.store.item(item.id), tag);
            item = *f.store.item(item.id);
        }
        const MenuEntries menu = f.model.rowContextMenu(item);
        QStringList titles;
        for (const QString& t : menuTitles(menu))
            titles << t;
        QCOMPARE(titles.join(QStringLiteral(", ")), expected);
        QVERIFY(findMenuEntry(menu, QStringLiteral("Delete"))->destructive);
        // On screen the preview entry reads in the desktop's words.
        QWidget host;
        // The model's title says "Quick Look", while the built menu says "Preview". Index 1 is the
        // entry right after Copy.
        const QList<QAction*> shown = buildMenu(menu, &host)->actions();
        QCOMPARE(shown.at(1)->text(), QStringLiteral("Preview (Space)"));
    }

    // Copy pastes like a double click; Delete asks nothing; the highlight stays where it was.
    void contextMenuActsOnItsOwnRow() {
        SpotlightFixture f;
        // The highlight is put on a, away from the rows c and d used below, so an action that
        // wrongly used the highlighted row would be noticed.
        f.highlight('a');
        findMenuEntry(f.model.rowContextMenu(f.row('c')), QStringLiteral("Copy"))->action();
        QCOMPARE(f.logText(), QStringLiteral("select note c"));
        QCOMPARE(f.letter(f.state().selectedItem()->id), QStringLiteral("a"));
        f.services.log.clear();
        findMenuEntry(f.model.rowContextMenu(f.row('d')), QStringLiteral("Favorite Item"))
            ->action();
        QVERIFY(f.store.item(f.row('d').id)->isFavorite);
        findMenuEntry(f.model.rowContextMenu(f.row('d')), QStringLiteral("Delete"))->action();
        // The deletion shows in the list once queued work has run. The empty list of dialogs then
        // proves that no confirmation was asked.
        f.executor.runMain();
        QCOMPARE(f.listed(), QStringLiteral("abce"));
        QCOMPARE(f.dialogs.asked.size(), std::size_t(0));
    }

    // With the preview open the highlight takes it along; a vanished file closes it and goes.
    void anOpenPreviewFollowsTheHighlight() {
        SpotlightFixture f;
        f.services.previewVisible = true;
        f.press(Qt::Key_Down);
        QCOMPARE(f.logText(), QStringLiteral("preview note b"));
        f.services.log.clear();
        f.services.missing.insert(f.row('c').id);
        // The id is saved before the key press, because the press removes the item and the row
        // could not be looked up afterwards.
        const Uuid gone = f.row('c').id;
        f.press(Qt::Key_Down);
        QCOMPARE(f.logText(), QStringLiteral("close preview"));
        QVERIFY(!f.store.item(gone));
        // With the preview closed, the same key must move the highlight without logging anything.
        f.services.previewVisible = false;
        f.services.log.clear();
        f.press(Qt::Key_Down);
        QCOMPARE(f.logText(), QString());
    }

    // Highlighting another row saves an open edit before the preview follows.
    void anEditIsSavedBeforeThePreviewFollows() {
        SpotlightFixture f;
        f.services.previewVisible = true;
        f.model.beginInlineEdit(f.row('d'));
        f.model.update([](SpotlightHUDState& s) { s.editingText = "note d!"; });
        f.services.log.clear();
        // Clicks b while the edit on d is open. The model has to save "note d!" first and still
        // end with the highlight on b, although saving touches the list.
        f.model.handleRowClick(f.indexOf('b'), {});
        f.executor.runMain();
        QVERIFY(!f.state().isEditing());
        QVERIFY(f.itemWithText("note d!").id != Uuid());
        QCOMPARE(f.logText(), QStringLiteral("preview note b"));
        QCOMPARE(f.letter(f.state().selectedItem()->id), QStringLiteral("b"));
    }

    // Hover follows the pointer; leaving an older row keeps a newer row's hover.
    void hoverKeepsTheNewerRow() {
        SpotlightFixture f;
        f.model.setHoveredRow(f.row('a').id, true);
        f.model.setHoveredRow(f.row('b').id, true);
        // The leave event for a arrives after the enter event for b. It must clear the hover only
        // if a is still the hovered row.
        f.model.setHoveredRow(f.row('a').id, false);
        QCOMPARE(f.letter(*f.state().hoveredID), QStringLiteral("b"));
        f.model.setHoveredRow(f.row('b').id, false);
        QVERIFY(!f.state().hoveredID);
    }

    // Three rows listed: showing them at all asks for older rows.
    void fewRowsAskForMoreAsTheyShow() {
        SpotlightFixture f("");
        std::vector<std::string> texts;
        for (int i = 0; i < 33; ++i)
            texts.push_back("item " + std::to_string(i));
        f.addTexts(texts);
        f.store.resetToInitialPage();
        f.executor.runMain();
        // Cuts the list to three rows before it is shown. With so few, the last row is in view at
        // once, and that alone has to trigger loading. The first page holds 30 items, so reaching
        // all 33 also proves that an older page was fetched.
        f.model.update([](SpotlightHUDState& s) { s.displayedItems.resize(3); });
        ShownList shown(f);
        QVERIFY(shown.exposed);
        QCOMPARE(int(f.state().displayedItems.size()), 33);
        QCOMPARE(shown.list().resultModel().rowCount(), 33);
    }

    // A few hundred items: the first page only, then older pages as the last rows scroll in;
    // the list model stays sound throughout.
    void pagingAsRowsComeIntoView() {
        SpotlightFixture f("");
        std::vector<std::string> texts;
        for (int i = 0; i < 300; ++i)
            texts.push_back("item " + std::to_string(i));
        f.addTexts(texts);
        f.store.resetToInitialPage();
        f.executor.runMain();
        ShownList shown(f);
        QVERIFY(shown.exposed);
        // Attached once the first page is in place, it checks every later change to the model,
        // both appended pages and the filter's reset, and reports violations as test failures.
        QAbstractItemModelTester tester(&shown.list().resultModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const int firstPage = int(f.state().displayedItems.size());
        QCOMPARE(firstPage, 30);
        // The last visible row must lie before the final five rows of the page, below index 25
        // here. Otherwise loading could start by itself and the next check would mean nothing.
        QVERIFY(shown.list().rowsInView().back() < firstPage - 5);
        shown.settle();
        QCOMPARE(int(f.state().displayedItems.size()), firstPage);

        shown.list().scrollToBottom();
        shown.settle();
        // A lower bound, since settling at the bottom may bring in more than one page: at least 60
        // rows after the first 30.
        QVERIFY(int(f.state().displayedItems.size()) >= 2 * firstPage);
        QCOMPARE(shown.list().resultModel().rowCount(), int(f.state().displayedItems.size()));
        // Loading older rows must not move the highlight.
        QCOMPARE(f.state().selectedIndex, 0);

        // Filtering resets the rows; the tester checks the reset.
        f.type("item 29");
        shown.settle();
        QCOMPARE(shown.list().resultModel().rowCount(), int(f.state().displayedItems.size()));
        QVERIFY(shown.list().resultModel().rowCount() >= 1);
    }

    // Moving the highlight keeps its row in view.
    void theHighlightedRowIsScrolledIntoView() {
        SpotlightFixture f("");
        std::vector<std::string> texts;
        for (int i = 0; i < 60; ++i)
            texts.push_back("row " + std::to_string(i));
        f.addTexts(texts);
        f.store.resetToInitialPage();
        f.executor.runMain();
        ShownList shown(f);
        QVERIFY(shown.exposed);
        f.model.update([](SpotlightHUDState& s) { s.selectedIndex = 20; });
        shown.settle();
        const std::vector<int> inView = shown.list().rowsInView();
        QVERIFY(std::find(inView.begin(), inView.end(), 20) != inView.end());
        // Shows that the list really scrolled. If row 0 were still in view, row 20 might simply
        // have fitted into the window.
        QVERIFY(inView.front() > 0);
    }
};

TANDLE_QTEST_MAIN(SpotlightListTest);
#include "SpotlightListTest.moc"
