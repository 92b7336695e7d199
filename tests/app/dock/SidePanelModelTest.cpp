#include "DockFixture.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
using tandle::test::DockFixture;

// The dock's selection and staging model, paging, pointer and focus, on a real store.
class SidePanelModelTest : public QObject {
    Q_OBJECT

private slots:
    // ⇧↓ from the second row stages it and the third; again, up to the fourth; a plain ↓ then
    // forgets the anchor and keeps the staged rows.
    void keyboardRangeGrowsFromItsAnchor() {
        DockFixture f;
        f.select(1);
        f.model.moveSelection(+1, true);
        QCOMPARE(f.staged(), QStringLiteral("bc"));
        QCOMPARE(f.anchor(), QStringLiteral("b"));
        QVERIFY(f.state().isSelecting);
        f.model.moveSelection(+1, true);
        QCOMPARE(f.staged(), QStringLiteral("bcd"));
        f.model.moveSelection(-1, true);
        f.model.moveSelection(-1, true);
        f.model.moveSelection(-1, true);
        QCOMPARE(f.staged(), QStringLiteral("ab")); // list order, newest first
        f.model.moveSelection(+1, false);
        QCOMPARE(f.anchor(), QStringLiteral("-"));
        QCOMPARE(f.staged(), QStringLiteral("ab"));
        QCOMPARE(f.state().selectedIndex, 1);
    }

    // A range replaces whatever was staged one by one.
    void rangeReplacesSinglePicks() {
        DockFixture f;
        f.model.toggleStaged(f.row('e').id);
        f.model.moveSelection(+1, true);
        QCOMPARE(f.staged(), QStringLiteral("ab"));
    }

    // The list shrank under the selection (a search typed after moving down): an arrow enters
    // the list at its edge in its direction; with Shift the range starts there.
    void moveFromOutsideAShrunkenListEntersAtItsEdge_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("extend");
        QTest::addColumn<QString>("staged");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("after");
        QTest::newRow("one past the end, up") << 2 << -1 << false << "-"
                                              << "-" << 1;
        QTest::newRow("far past the end, down") << 7 << +1 << false << "-"
                                                << "-" << 0;
        QTest::newRow("far past the end, up") << 7 << -1 << false << "-"
                                              << "-" << 1;
        QTest::newRow("shift, one past the end, up") << 2 << -1 << true << "b"
                                                     << "b" << 1;
        QTest::newRow("shift, one past the end, down") << 2 << +1 << true << "a"
                                                       << "a" << 0;
        QTest::newRow("shift, far past the end, up") << 7 << -1 << true << "b"
                                                     << "b" << 1;
    }
    void moveFromOutsideAShrunkenListEntersAtItsEdge() {
        QFETCH(int, selected);
        QFETCH(int, step);
        QFETCH(bool, extend);
        QFETCH(QString, staged);
        QFETCH(QString, anchor);
        QFETCH(int, after);
        // Two rows, the selection left where a longer list had it.
        DockFixture f("ba");
        QCOMPARE(f.listed(), QStringLiteral("ab"));
        f.select(selected);
        f.model.moveSelection(step, extend);
        QCOMPARE(f.staged(), staged);
        QCOMPARE(f.anchor(), anchor);
        QCOMPARE(f.state().selectedIndex, after);
    }

    // Unstaging the last staged item leaves selection mode; staging never enters it.
    void toggleStaged() {
        DockFixture f;
        f.model.toggleStaged(f.row('b').id);
        QVERIFY(!f.state().isSelecting);
        f.model.update([](SidePanelState& s) { s.isSelecting = true; });
        f.model.toggleStaged(f.row('d').id);
        QCOMPARE(f.staged(), QStringLiteral("bd"));
        f.model.toggleStaged(f.row('b').id);
        QVERIFY(f.state().isSelecting);
        f.model.toggleStaged(f.row('d').id);
        QVERIFY(!f.state().isSelecting);
        QCOMPARE(f.staged(), QStringLiteral("-"));
    }

    // Tab wraps both ways, resets the selection and keeps the tag for a return to Tags.
    void cyclingKeepsTheTag() {
        DockFixture f;
        const CustomTag tag = f.store.createTag("Work");
        f.store.setItemTag(f.row('c'), tag.id);
        f.model.update([&tag](SidePanelState& s) {
            s.selectedCategory = ItemCategory::tags;
            s.selectedTagID = tag.id;
            s.selectedIndex = 0;
        });
        QCOMPARE(f.listed(), QStringLiteral("c"));
        f.model.cycleCategory(true);
        QCOMPARE(f.state().selectedCategory, ItemCategory::all);
        QCOMPARE(f.listed(), QStringLiteral("abcde"));
        f.select(3);
        f.model.cycleCategory(false);
        QCOMPARE(f.state().selectedCategory, ItemCategory::tags);
        QCOMPARE(f.state().selectedIndex, 0);
        QCOMPARE(f.listed(), QStringLiteral("c"));
    }

    // Each of the last five rows asks for an older page on the next turn, with the filter of
    // the moment; earlier rows ask nothing.
    void pagingNearTheEnd() {
        DockFixture f("onmlkjihgfedcba");
        QCOMPARE(f.model.displayedItems().size(), std::size_t(15));
        QVERIFY(!f.model.loadMoreIfNeeded(0));
        QVERIFY(!f.model.loadMoreIfNeeded(9));
        QVERIFY(f.model.loadMoreIfNeeded(10));
        QVERIFY(f.model.loadMoreIfNeeded(14));
        DockFixture few("cba");
        QVERIFY(few.model.loadMoreIfNeeded(0));
        QVERIFY(few.model.loadMoreIfNeeded(2));
    }

    // The request runs on the next turn and loads the older page of the filter of that turn.
    void pagingLoadsOlderRowsOnTheNextTurn() {
        DockFixture f;
        for (int i = 0; i < 60; ++i)
            f.store.addText("bulk " + std::to_string(i), std::nullopt, std::nullopt);
        f.store.resetToInitialPage();
        const std::size_t before = f.model.displayedItems().size();
        QVERIFY(before < 65);
        QVERIFY(f.model.loadMoreIfNeeded(int(before) - 1));
        QCOMPARE(f.model.displayedItems().size(), before);
        f.executor.runMain();
        QVERIFY(f.model.displayedItems().size() > before);
    }

    // A page asked for under a query the user has typed over since goes to the query typed:
    // the search under way for it, read apart for a long row, goes on and lands, rather than
    // the store being put back on the old query and the new one started again on the next read.
    void pagingAfterTheQueryChangedKeepsTheSearchUnderWay() {
        DockFixture f;
        f.addTexts({std::string(3'000'000, 'x') + " note c"});
        f.executor.drain(); // its row is written apart
        f.type("note");
        QVERIFY(f.model.loadMoreIfNeeded(0));
        f.type("note c");
        QCOMPARE(f.listed(), QStringLiteral("c"));
        QVERIFY(f.store.isSearchingApart());
        f.executor.drain(); // the page request, then the reads apart
        QVERIFY(!f.store.isSearchingApart());
        const std::vector<ClipboardItem> rows = f.model.displayedItems();
        QCOMPARE(rows.size(), std::size_t(2));
        QVERIFY(!f.store.isSearchingApart());
        QVERIFY(rows[0].isTextTruncated);
    }

    // Passing from one cell to the next leaves exactly the second hovered, whatever the order
    // of the enter and exit events.
    void hoverFollowsThePointer() {
        DockFixture f;
        const Uuid a = f.row('a').id, b = f.row('b').id;
        f.model.handleHover(true, a);
        f.model.handleHover(true, b);
        f.model.handleHover(false, a);
        QCOMPARE(f.state().hoveredID, std::optional<Uuid>(b));
        f.model.handleHover(false, b);
        QCOMPARE(f.state().hoveredID, std::nullopt);
    }

    // A click selects and acts: pastes outside selection mode, stages inside it.
    void clickSelectsAndActs() {
        DockFixture f;
        f.model.handleTap(2, f.row('c'));
        QCOMPARE(f.state().selectedIndex, 2);
        QCOMPARE(f.logText(), QStringLiteral("select note c"));
        f.services.log.clear();
        f.model.update([](SidePanelState& s) { s.isSelecting = true; });
        f.model.handleTap(3, f.row('d'));
        QCOMPARE(f.staged(), QStringLiteral("d"));
        f.model.handleTap(3, f.row('d'));
        QVERIFY(!f.state().isSelecting);
        QCOMPARE(f.logText(), QString());
    }

    // The search field is asked for on the next turn; nothing else is reset by showing.
    void showingFocusesTheSearchOnTheNextTurn() {
        DockFixture f;
        f.type("note");
        f.select(2);
        f.model.requestSearchFocus();
        QVERIFY(!f.state().isSearchFocused);
        f.executor.runMain();
        QVERIFY(f.state().isSearchFocused);
        QCOMPARE(f.state().searchQuery, std::string("note"));
        QCOMPARE(f.state().selectedIndex, 2);
    }

    // The trash button removes a favourite at once, without asking.
    void trashRemovesAFavouriteAtOnce() {
        DockFixture f;
        f.store.toggleFavorite(f.row('b'));
        f.model.deleteItem(f.row('b'));
        QCOMPARE(f.listed(), QStringLiteral("acde"));
        QVERIFY(f.dialogs.asked.empty());
    }
};

TANDLE_QTEST_MAIN(SidePanelModelTest);
#include "SidePanelModelTest.moc"
