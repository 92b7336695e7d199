/*
 * Drives the store's two lists, the window of newest rows and the list kept for a filter, through
 * loading, resetting, insertion and changes from outside. Rows are seeded before the store opens,
 * so the first page of 30 is in the window without a load. Each further load adds a page of 30,
 * and both lists stop at 150 rows. Many tests note the page query counter before a step and
 * compare it afterwards, which tells an answer from kept rows apart from one read again.
 */
#include "tests/core/store/HistoryStoreFixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

namespace tandle::test {
namespace {

using Paging = HistoryStoreFixture;

// The texts of records newest first, from `newest` down to `oldest`, step 1.
std::vector<std::string> expectedTexts(const std::string& prefix, int newest, int oldest) {
    // Both ends are included: 59 down to 0 gives 60 texts, and 199 down to 50 gives 150.
    std::vector<std::string> texts;
    for (int i = newest; i >= oldest; --i)
        texts.push_back(prefix + std::to_string(i));
    return texts;
}

// The row count is an exact multiple of the page size on purpose. With 60 of 60 rows listed, the
// last page was full and the store still reports older items; only the next load, which adds
// nothing, clears the flag. After that a load costs no query.
TEST_F(Paging, WindowOfSixtyPagesInTwiceThenStops) {
    seedTexts(60);
    openStore();
    EXPECT_EQ(store->items.get().size(), 30u);
    EXPECT_TRUE(store->hasOlderItems());

    store->loadMore("", ItemCategory::all);
    EXPECT_EQ(store->items.get().size(), 60u);
    EXPECT_TRUE(store->hasOlderItems());

    store->loadMore("", ItemCategory::all);
    EXPECT_EQ(textsOf(store->items.get()), expectedTexts("item ", 59, 0));
    EXPECT_FALSE(store->hasOlderItems());

    const auto queries = store->pageQueryCount();
    store->loadMore("", ItemCategory::all);
    EXPECT_EQ(store->pageQueryCount(), queries);
}

TEST_F(Paging, FilteredListOfSixtyPagesInTwiceAndAnnouncesEachPage) {
    std::vector<ClipboardItem> records;
    // Every third record is "other", so 60 of the 90 match: two full pages, mixed with rows the
    // filter has to skip.
    for (int i = 0; i < 90; ++i)
        records.push_back(
            textRecord((i % 3 == 0 ? "other " : "match ") + std::to_string(i), start + i));
    seed(records);
    openStore();
    int announcements = 0;
    auto connection = store->changed.connect([&] { ++announcements; });

    // The query is in capitals and the texts are not, so matching must ignore case. This first
    // read fills the list without an announcement; only loading a further page announces.
    EXPECT_EQ(store->filtered("MATCH", ItemCategory::all).size(), 30u);
    EXPECT_TRUE(store->filteredHasOlderItems());
    EXPECT_EQ(announcements, 0);

    EXPECT_EQ(store->loadMore("MATCH", ItemCategory::all).size(), 60u);
    EXPECT_TRUE(store->filteredHasOlderItems());
    EXPECT_EQ(announcements, 1);

    const auto& list = store->loadMore("MATCH", ItemCategory::all);
    EXPECT_FALSE(store->filteredHasOlderItems());
    std::vector<std::string> expected;
    for (int i = 89; i >= 0; --i) {
        if (i % 3 != 0)
            expected.push_back("match " + std::to_string(i));
    }
    EXPECT_EQ(textsOf(list), expected);
    EXPECT_EQ(store->items.get().size(), 30u); // the window did not move
}

// Four loads take the window from 30 to 150, ending at item 50. Items 49 to 0 remain in the file,
// so the store still reports older rows although it refuses to load them.
TEST_F(Paging, WindowOfTwoHundredStopsAtOneHundredFifty) {
    seedTexts(200);
    openStore();
    for (std::size_t expected : {60u, 90u, 120u, 150u}) {
        store->loadMore("", ItemCategory::all);
        EXPECT_EQ(store->items.get().size(), expected);
    }
    const auto queries = store->pageQueryCount();
    store->loadMore("", ItemCategory::all);
    store->loadMore("", ItemCategory::all);

    EXPECT_EQ(store->pageQueryCount(), queries);
    EXPECT_EQ(textsOf(store->items.get()), expectedTexts("item ", 199, 50));
    EXPECT_TRUE(store->hasOlderItems());
}

TEST_F(Paging, FilteredListOfTwoHundredStopsAtOneHundredFifty) {
    seedTexts(200);
    openStore();
    // A new filter loads its first page and the next one in the same call.
    EXPECT_EQ(store->loadMore("item", ItemCategory::all).size(), 60u);
    // Three of these five loads take the list from 60 to 150; the other two must leave it there.
    for (int i = 0; i < 5; ++i)
        store->loadMore("item", ItemCategory::all);

    EXPECT_EQ(textsOf(store->filtered("item", ItemCategory::all)), expectedTexts("item ", 199, 50));
    EXPECT_TRUE(store->filteredHasOlderItems());
}

// All 70 records share one time, so both page boundaries fall among equal times. Paging by time
// alone could repeat or skip rows there; the id has to break the tie.
TEST_F(Paging, RecordsOfTheSameInstantAreOrderedByIdWithoutRepeatsOrGaps) {
    std::vector<ClipboardItem> records;
    for (int i = 0; i < 70; ++i)
        records.push_back(textRecord("same " + std::to_string(i), start));
    seed(records);
    openStore();
    store->loadMore("", ItemCategory::all);
    store->loadMore("", ItemCategory::all);

    std::vector<std::string> expected;
    for (const auto& r : records)
        expected.push_back(r.id.toString());
    // Sorting through reverse iterators puts the largest id first, the order the window is
    // expected to have.
    std::sort(expected.rbegin(), expected.rend());
    std::vector<std::string> ids;
    for (const auto& r : store->items.get())
        ids.push_back(r.id.toString());
    EXPECT_EQ(ids, expected);
}

TEST_F(Paging, LoadPreviousLeavesListsThatBeginWithTheNewest) {
    seedTexts(60);
    openStore();
    store->loadMore("", ItemCategory::all);
    // Copies, not references, so that the lists returned below are compared with their earlier
    // state and not with themselves.
    const auto window = store->items.get();
    const auto filtered = store->filtered("item", ItemCategory::all);
    const auto queries = store->pageQueryCount();

    EXPECT_EQ(store->loadPrevious("", ItemCategory::all), window);
    EXPECT_EQ(store->loadPrevious("item", ItemCategory::all), filtered);
    EXPECT_EQ(store->pageQueryCount(), queries);
    EXPECT_FALSE(store->hasNewerItems());
    EXPECT_FALSE(store->filteredHasNewerItems());
}

TEST_F(Paging, ResetWithASmallWindowAndNoCacheRunsNoQuery) {
    seedTexts(20);
    openStore();
    const auto queries = store->pageQueryCount();
    store->resetToInitialPage();
    EXPECT_EQ(store->pageQueryCount(), queries);
    EXPECT_EQ(store->items.get().size(), 20u);
}

TEST_F(Paging, ResetCutsTheWindowBackToTheNewestPage) {
    seedTexts(30);
    openStore();
    // The addition makes the window 31 rows without a load. The reset then drops the oldest, item
    // 0, which must count as an older item again.
    store->addText("newest", std::nullopt, std::nullopt);
    ASSERT_EQ(store->items.get().size(), 31u);

    store->resetToInitialPage();

    EXPECT_EQ(store->items.get().size(), 30u);
    EXPECT_EQ(store->items.get().front().text, "newest");
    EXPECT_EQ(store->items.get().back().text, "item 1");
    EXPECT_TRUE(store->hasOlderItems());
}

TEST_F(Paging, ResetDropsACachedFilterEvenWithASmallWindow) {
    seedTexts(5);
    openStore();
    store->filtered("item", ItemCategory::all);
    store->resetToInitialPage();
    // Counted after the reset, so the one extra query can only come from the same filter being
    // asked again.
    const auto queries = store->pageQueryCount();
    store->filtered("item", ItemCategory::all);
    EXPECT_EQ(store->pageQueryCount(), queries + 1);
}

TEST_F(Paging, LoadMoreCalledByAnObserverDuringALoadLoadsNothing) {
    seedTexts(120);
    openStore();
    std::size_t innerSize = 0;
    // The observer calls back into the load that is announcing its page. That inner call must
    // return the 60 rows already listed; if it loaded too, the window would grow past 60 and the
    // query count would rise by more than one.
    auto connection = store->items.changed.connect(
        [&](const auto&) { innerSize = store->loadMore("", ItemCategory::all).size(); });
    const auto queries = store->pageQueryCount();

    store->loadMore("", ItemCategory::all);

    EXPECT_EQ(store->pageQueryCount(), queries + 1);
    EXPECT_EQ(innerSize, 60u);
    EXPECT_EQ(store->items.get().size(), 60u);
}

TEST_F(Paging, InsertionAfterPagingKeepsTheWindowContiguous) {
    seedTexts(200);
    openStore();
    for (int i = 0; i < 4; ++i)
        store->loadMore("", ItemCategory::all);
    // The window is already at its 150 rows, so the new row pushes out item 50 and the list ends
    // at item 51, with no gap before the rows left in the file.
    store->addText("fresh", std::nullopt, std::nullopt);

    auto expected = expectedTexts("item ", 199, 51);
    expected.insert(expected.begin(), "fresh");
    EXPECT_EQ(textsOf(store->items.get()), expected);
    EXPECT_TRUE(store->hasOlderItems());
}

// Rows deleted and changed by another program (the sqlite3 shell, as the README invites) while
// the store runs: the same filter asked again, the window when a panel shows and the window
// reset when panels hide list the file as it is, not what was kept from before.
TEST_F(Paging, ListsFollowChangesMadeByAnotherProgram) {
    seedTexts(40, "note ");
    seed({textRecord("other", start + 50)});
    openStore();
    ASSERT_EQ(store->filtered("note", ItemCategory::all).size(), 30u);
    ASSERT_EQ(store->items.get().size(), 30u);
    const auto queries = store->pageQueryCount();
    EXPECT_EQ(store->filtered("note", ItemCategory::all).size(), 30u);
    store->followOutsideChanges();
    EXPECT_EQ(store->pageQueryCount(), queries) << "nothing changed, nothing read again";

    // Uses a connection of its own, so the store's own methods take no part in the change. A
    // failed ASSERT inside the lambda leaves only the lambda, not the test.
    const auto outside = [this](const std::string& sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "history.sqlite3").c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    };
    // SQLite counts characters from 1, so position 6 is where the number after "note " begins. The
    // cast compares numbers, not text: notes 6 to 39 go, 5 to 0 stay. The renamed row is the
    // newest and now matches the filter, so it leads the list.
    outside("DELETE FROM items WHERE text LIKE 'note %' AND CAST(substr(text, 6) AS INTEGER) >= 6;"
            "UPDATE items SET text = 'changed note' WHERE text = 'other';");
    std::vector<std::string> left = {"changed note"};
    for (const auto& text : expectedTexts("note ", 5, 0))
        left.push_back(text);
    // The rows the other program changed are not indexed yet: the page is read apart (the main
    // thread indexes nothing), and the writer indexes them meanwhile.
    store->filtered("note", ItemCategory::all);
    // Lets the writer's queued work finish before the lists are compared.
    executor.drain();
    EXPECT_EQ(textsOf(store->filtered("note", ItemCategory::all)), left);
    EXPECT_EQ(textsOf(store->filtered("note", ItemCategory::all)), left);
    store->followOutsideChanges(); // a panel shows
    EXPECT_EQ(textsOf(store->items.get()), left);

    // A window of no more than a page, no filter cached: panels hiding have the writer look,
    // and the window is read again once it has found the change.
    store->resetToInitialPage();
    outside("DELETE FROM items WHERE text = 'note 0';");
    store->resetToInitialPage();
    executor.drain();
    left.pop_back();
    EXPECT_EQ(textsOf(store->items.get()), left);
}

} // namespace
} // namespace tandle::test
