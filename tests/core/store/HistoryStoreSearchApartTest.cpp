// Searches the main thread cannot finish at once: before the search index is built, and when
// long texts past the main thread's budget could hold a match. The store lists what it found at
// once and reads the page on another thread; the newest search wins.
#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/ReadCountingVfs.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

namespace tandle::test {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

class SearchApart : public HistoryStoreFixture {
protected:
    // More rows than an opening indexes at once, "row 0" (oldest) to "row n-1", and no index:
    // the first start after an update. Searches compare every row until it is built.
    void openWithoutIndex() {
        std::vector<ClipboardItem> records;
        for (int i = 0; i < rowCount; ++i) {
            auto record = textRecord("row " + std::to_string(i), start + i);
            record.sourceBundleID = i % 2 ? "org.example.odd" : "org.example.even";
            record.isFavorite = i % 3 == 0;
            records.push_back(std::move(record));
        }
        seed(records);
        {
            sqlite3* raw = nullptr;
            sqlite3_open((dir / "history.sqlite3").c_str(), &raw);
            sqlite3_exec(raw, "DROP TABLE items_search;", nullptr, nullptr, nullptr);
            sqlite3_close(raw);
        }
        openStore();
        ASSERT_FALSE(store->isSearchingApart());
        changes = store->changed.connect([this] { ++changed; });
    }

    // Runs the search asked last on its thread and lands its page, leaving the index build (and
    // any other search) queued.
    // Writes the large copy added last, which goes to the file in the background, and lands it.
    void landLargeCopy() {
        ASSERT_TRUE(executor.runNewestBackground());
        executor.runMain();
    }

    void readNewestSearch() {
        ASSERT_TRUE(executor.runNewestBackground());
        executor.runMain();
    }

    std::vector<std::string> texts(const std::vector<ClipboardItem>& records) {
        return textsOf(records);
    }

    const int rowCount = static_cast<int>(searchIndex::catchUpLimit.rows) + 300;
    int changed = 0;
    Connection changes;
};

TEST_F(SearchApart, SearchBeforeTheIndexIsBuiltListsItsPageOnceRead) {
    openWithoutIndex();
    EXPECT_THAT(store->search("row 1234"), IsEmpty());
    EXPECT_TRUE(store->isSearchingApart());
    EXPECT_EQ(changed, 0);
    // Drawn again meanwhile: the same list, nothing asked anew.
    EXPECT_THAT(store->search("row 1234"), IsEmpty());

    readNewestSearch();
    EXPECT_FALSE(store->isSearchingApart());
    EXPECT_EQ(changed, 1);
    EXPECT_THAT(texts(store->search("row 1234")), ::testing::ElementsAre("row 1234"));
    EXPECT_EQ(store->landedPages(), 1u);
}

// The writer's index slices are commits of the program's own, not another program's change: a
// page read apart stays the list, read no more, while the writer builds the index behind it.
TEST_F(SearchApart, TheWritersOwnCommitsLeaveALandedPageAsItIs) {
    openWithoutIndex();
    store->search("row 1234");
    readNewestSearch();
    ASSERT_EQ(store->landedPages(), 1u);
    ASSERT_THAT(texts(store->search("row 1234")), ::testing::ElementsAre("row 1234"));
    const auto queries = store->pageQueryCount();

    // Every slice of the index's build, each committed by the writer, and their landings.
    ASSERT_GT(executor.runBackground(), 0u);
    executor.runMain();

    EXPECT_THAT(texts(store->search("row 1234")), ::testing::ElementsAre("row 1234"));
    EXPECT_FALSE(store->isSearchingApart());
    EXPECT_EQ(store->pageQueryCount(), queries) << "the landed page was read again";
    EXPECT_EQ(store->landedPages(), 1u);
}

// Typing "row 1" then "row 12": the page of "row 1" is read and handed back after "row 12" was
// asked, then that of "row 12"; only the newest is ever listed, whichever comes in first.
TEST_F(SearchApart, PageOfAnEarlierQueryNeverReplacesTheNewerOne) {
    openWithoutIndex();
    store->search("row 1");
    ASSERT_TRUE(executor.runNewestBackground()); // read; its page waits for the main queue
    store->search("row 12");
    readNewestSearch(); // the stale page first, then the newer one
    EXPECT_EQ(changed, 1);
    const auto shown = texts(store->search("row 12"));
    ASSERT_THAT(shown, SizeIs(HistoryStore::pageSize));
    for (const auto& text : shown)
        EXPECT_TRUE(text.starts_with("row 12")) << text;

    // The other order: "row 2" asked and not read yet, "row 22" read and listed, then the
    // thread reads the page of "row 2".
    store->search("row 2");
    store->search("row 22");
    readNewestSearch();
    ASSERT_THAT(texts(store->search("row 22")), SizeIs(HistoryStore::pageSize));
    ASSERT_TRUE(executor.runNewestBackground());
    executor.runMain();
    EXPECT_EQ(changed, 2);
    for (const auto& text : texts(store->search("row 22")))
        EXPECT_TRUE(text.starts_with("row 22")) << text;
    EXPECT_FALSE(store->isSearchingApart());
}

// The pages read apart (the index not built, every row compared) are those the index gives once
// it is built, filtered or not, paged further or not.
TEST_F(SearchApart, PagesReadApartAreThoseOfTheSearchThroughTheIndex) {
    openWithoutIndex();
    struct Case {
        std::string query;
        ItemCategory category;
        std::optional<std::string> app;
    };
    const std::vector<Case> cases = {
        {"row 1", ItemCategory::all, std::nullopt},
        {"row 20", ItemCategory::all, std::nullopt},
        {"4", ItemCategory::favorites, std::nullopt},
        {"ROW 1", ItemCategory::all, "org.example.odd"},
        {"row 999", ItemCategory::favorites, "org.example.even"},
        {"no such row", ItemCategory::all, std::nullopt},
    };
    const auto read = [&](const Case& c, bool apart) {
        store->filtered(c.query, c.category, std::nullopt, std::nullopt, c.app);
        if (apart)
            readNewestSearch();
        store->loadMore(c.query, c.category, std::nullopt, std::nullopt, c.app);
        if (apart && store->isSearchingApart())
            readNewestSearch();
        return texts(store->filtered(c.query, c.category, std::nullopt, std::nullopt, c.app));
    };
    std::vector<std::vector<std::string>> readApart;
    for (const auto& c : cases)
        readApart.push_back(read(c, true));
    EXPECT_THAT(readApart[0], SizeIs(2 * HistoryStore::pageSize));

    executor.drain(); // the index is built
    ASSERT_EQ(executor.pendingBackground(), 0u);
    store->resetToInitialPage();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(read(cases[i], false), readApart[i]) << cases[i].query;
        EXPECT_FALSE(store->isSearchingApart()) << cases[i].query;
    }
}

// A copy while a page is read apart makes that page stale: it never lands, and the next draw
// asks again.
TEST_F(SearchApart, ChangeOfTheHistoryDropsThePageBeingRead) {
    openWithoutIndex();
    store->search("row 77");
    store->addText("row 77 copied now", "org.example.editor", "Editor");
    EXPECT_FALSE(store->isSearchingApart());
    ASSERT_TRUE(executor.runNewestBackground());
    executor.runMain();
    EXPECT_EQ(store->landedPages(), 0u);

    // The copy is at hand; the file's rows are read apart.
    EXPECT_THAT(texts(store->search("row 77")), ::testing::ElementsAre("row 77 copied now"));
    readNewestSearch();
    const auto shown = texts(store->search("row 77"));
    ASSERT_THAT(shown, SizeIs(12)); // the copy, 77 and 770 to 779
    EXPECT_EQ(shown.front(), "row 77 copied now");
}

// With the index built, a text whose match lies further in than the main thread reads is left to
// the thread apart: the main thread lists the other matches at once, and the page with it after.
// (Reaching a place in a text walks through its pages before it: a quarter of a byte each.)
TEST_F(SearchApart, LongTextPastTheBudgetIsComparedApart) {
    openStore();
    store->addText("note about lunch", "org.example.editor", "Editor");
    clock.advance(1);
    std::string huge(4 * searchIndex::longBytesWithinBudget + 1, 'x');
    store->addText(huge + " lunch at noon", "org.example.editor", "Editor");
    landLargeCopy();
    clock.advance(1);
    store->addText("lunch moved", "org.example.editor", "Editor");
    changes = store->changed.connect([this] { ++changed; });

    EXPECT_THAT(texts(store->search("lunch")),
                ::testing::ElementsAre("lunch moved", "note about lunch"));
    EXPECT_TRUE(store->isSearchingApart());
    readNewestSearch();
    const auto shown = store->search("lunch");
    ASSERT_THAT(shown, SizeIs(3));
    EXPECT_EQ(shown[0].text, "lunch moved");
    EXPECT_TRUE(shown[1].isTextTruncated);
    EXPECT_EQ(shown[2].text, "note about lunch");

    // A page the main thread fills with matches newer than the long text needs nothing apart.
    for (int i = 0; i < static_cast<int>(HistoryStore::pageSize); ++i) {
        clock.advance(1);
        store->addText("lunch " + std::to_string(i), "org.example.editor", "Editor");
    }
    EXPECT_THAT(store->search("lunch"), SizeIs(HistoryStore::pageSize));
    EXPECT_FALSE(store->isSearchingApart());
}

// A history with a text past the main thread's budget among newer and older matches of "qz",
// "東京" and "😀": six older rows each, one newer than the long text. Below them, more rows than
// a search compares before it asks the index, which then answers the short queries from its
// list of trigrams.
class ShortQueriesApart : public SearchApart {
protected:
    void SetUp() override {
        seedTexts(static_cast<int>(searchIndex::recentRowBudget) + 100, "older row ");
        openStore();
        for (int i = 0; i < 6; ++i) {
            store->addText("old qz 東京 😀 " + std::to_string(i), "org.example.editor", "Editor");
            clock.advance(1);
        }
        // Matches every query, too deep in a text too long for the main thread to reach.
        store->addText(std::string(3'000'000, 'x') + " bold qz 東京 😀 tail", "org.example.editor",
                       "Editor");
        landLargeCopy();
        clock.advance(1);
        store->addText("newest qz 東京 😀", "org.example.editor", "Editor");
        changes = store->changed.connect([this] { ++changed; });
    }
};

// Queries of one or two code points read apart find their rows (the reader's connection could
// not ask the index for them, and its failure was listed as "no results").
TEST_F(ShortQueriesApart, ShortQueriesBesideALongTextListTheirMatchesOnceRead) {
    for (const std::string query : {"qz", "東京", "😀", "QZ 東京", "old qz"}) {
        const auto first = texts(store->search(query));
        ASSERT_TRUE(store->isSearchingApart()) << query;
        readNewestSearch();
        const auto shown = texts(store->search(query));
        const std::size_t expected = query.starts_with("old") ? 7u : 8u;
        ASSERT_THAT(shown, SizeIs(expected)) << query;
        // Every match but the long text's was listed at once, in its place.
        auto withoutTheLongText = shown;
        std::erase_if(withoutTheLongText,
                      [](const std::string& text) { return text.starts_with("xxx"); });
        EXPECT_EQ(first, withoutTheLongText) << query;
        EXPECT_EQ(shown.back(), "old qz 東京 😀 0") << query;
    }
}

// A reader that gives nothing for the page asked last (it failed, or a reopening closed it) is
// asked again apart, on a fresh connection: the main thread never compares the whole history for
// it, and the list keeps what it shows meanwhile.
TEST_F(ShortQueriesApart, PageTheReaderCouldNotReadIsAskedAgainApart) {
    ReadCountingVfs disk;
    // What is listed while the page is read apart: every match but the long text's.
    const auto atHand = [](const std::vector<std::string>& listed) {
        return listed.size() == 7 && listed.front() == "newest qz 東京 😀" &&
               std::none_of(listed.begin(), listed.end(),
                            [](const std::string& text) { return text.starts_with("xxx"); });
    };
    EXPECT_TRUE(atHand(texts(store->search("qz"))));
    ASSERT_TRUE(store->isSearchingApart());
    const auto queries = store->pageQueryCount();
    // The disk fails the reader while it opens its connection.
    disk.failNextReads(1'000'000);
    const bool ran = executor.runNewestBackground();
    disk.failNextReads(0);
    ASSERT_TRUE(ran);
    executor.runMain();
    EXPECT_EQ(store->pageQueryCount(), queries) << "a page read on the main thread";
    EXPECT_TRUE(store->isSearchingApart());
    EXPECT_TRUE(atHand(texts(store->search("qz"))));
    EXPECT_EQ(changed, 0);

    readNewestSearch();
    EXPECT_FALSE(store->isSearchingApart());
    EXPECT_THAT(store->search("qz"), SizeIs(8));
    EXPECT_EQ(store->pageQueryCount(), queries);
    EXPECT_EQ(changed, 1);

    // A reader that never gets the file (a new start, its reader not opened yet): the list
    // keeps what was found, not answered on the main thread, and the views are told.
    changes = {};
    store.reset();
    openStore();
    changed = 0;
    changes = store->changed.connect([this] { ++changed; });
    store->search("東京");
    const auto before = store->pageQueryCount();
    disk.failNextReads(1'000'000);
    while (store->isSearchingApart()) {
        ASSERT_TRUE(executor.runNewestBackground());
        executor.runMain();
    }
    disk.failNextReads(0);
    EXPECT_EQ(store->pageQueryCount(), before) << "a page read on the main thread";
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(store->searchProgress(), SearchProgress::failed);
    EXPECT_TRUE(atHand(texts(store->search("東京"))));
    EXPECT_FALSE(store->isSearchingApart()) << "a draw started the search over";

    // The query typed again is read again.
    store->search("東");
    store->search("東京");
    ASSERT_TRUE(store->isSearchingApart());
    readNewestSearch();
    EXPECT_THAT(store->search("東京"), SizeIs(8));
    EXPECT_EQ(store->searchProgress(), SearchProgress::complete);
    // Its connections closed while the disk they read through is there.
    changes = {};
    store.reset();
}

// A search whose page cannot be read apart, attempt after attempt (the disk fails its reads),
// ends: the views are told once, and a view drawing the list again gets what
// was found and that the search failed, not a search that starts over with every draw. The search
// is read again once the history changes, or when the panels hide.
TEST_F(SearchApart, SearchThatCannotBeReadEndsAndIsTold) {
    ReadCountingVfs disk;
    openWithoutIndex();
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "panels hidden" : "a copy");
        const std::string query = hidden ? "row 1235" : "row 1234";
        if (hidden) {
            // A new start: the search apart opens its connection anew, which reads the disk.
            changes = {};
            store.reset();
            openStore();
            changes = store->changed.connect([this] { ++changed; });
        }
        changed = 0;
        EXPECT_THAT(store->search(query), IsEmpty());
        ASSERT_EQ(store->searchProgress(), SearchProgress::reading);
        disk.failNextReads(1'000'000);
        int readings = 0;
        while (store->isSearchingApart() && readings < 10) {
            ASSERT_TRUE(executor.runNewestBackground());
            executor.runMain();
            ++readings;
        }
        disk.failNextReads(0);
        EXPECT_EQ(readings, 3);
        EXPECT_EQ(changed, 1) << "the end of the search was not told";
        EXPECT_EQ(store->searchProgress(), SearchProgress::failed);
        // Drawn again, as a view told of the change does: the same list, nothing read anew.
        const auto queries = store->pageQueryCount();
        EXPECT_THAT(store->search(query), IsEmpty());
        EXPECT_FALSE(store->isSearchingApart());
        EXPECT_EQ(store->searchProgress(), SearchProgress::failed);
        EXPECT_EQ(store->pageQueryCount(), queries);
        EXPECT_EQ(changed, 1);

        if (hidden)
            store->resetToInitialPage();
        else
            store->addText("row 12340 copied now", "org.example.editor", "Editor");
        EXPECT_EQ(store->searchProgress(), SearchProgress::complete);
        store->search(query);
        ASSERT_TRUE(store->isSearchingApart());
        readNewestSearch();
        EXPECT_EQ(store->searchProgress(), SearchProgress::complete);
        EXPECT_THAT(texts(store->search(query)), ::testing::Contains(query));
    }
    // Its connections closed while the disk they read through is there.
    changes = {};
    store.reset();
}

} // namespace
} // namespace tandle::test
