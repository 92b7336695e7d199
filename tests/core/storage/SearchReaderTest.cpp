#include "tests/core/storage/HistoryFixture.h"

#include "core/storage/PageSearch.h"
#include "core/storage/SearchReader.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

using namespace tandle;
using namespace tandle::test;

namespace {

PageRequest searchRequest(const std::string& query) {
    return PageRequest::make(30, std::nullopt, std::nullopt, ItemCategory::all, query, std::nullopt,
                             std::nullopt);
}

} // namespace

// Searches made stale while one runs interrupt it, often inside the long comparison of a large
// text with the beginning of the newest row's text already read. The search asked next still
// reads its page: the interrupted one let go of its snapshot (a snapshot left open refused every
// later search, and the program then searched on its main thread).
TEST_F(HistoryDatabaseTest, SearchReaderReadsPagesAfterAnInterruptedSearch) {
    const auto newest = textItem("needle in the newest row", 3);
    db->insert(textItem("needle in the oldest row", 1));
    db->insert(textItem(std::string(5'000'000, 'x'), 2));
    db->insert(newest);
    const auto reader = db->searchReader();
    ASSERT_TRUE(reader);

    std::uint64_t generation = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint64_t stale = ++generation;
        std::optional<std::vector<ClipboardItem>> interrupted;
        std::atomic<bool> ended = false;
        std::thread search([&] {
            interrupted = reader->fetchPage(stale, searchRequest("needle"), false);
            ended = true;
        });
        // Until the search has begun (or, had it been quicker than this, ended).
        while (!reader->isSearching() && !ended)
            std::this_thread::yield();
        // As keys typed meanwhile do, each asking for a search of its own.
        while (!ended)
            reader->supersede(++generation);
        search.join();
        EXPECT_FALSE(interrupted) << "a stale search gives nothing";

        const auto page = reader->fetchPage(++generation, searchRequest("needle"), false);
        ASSERT_TRUE(page) << "after attempt " << attempt;
        ASSERT_EQ(page->size(), 2u);
        EXPECT_EQ(page->front().id, newest.id);
    }
}
