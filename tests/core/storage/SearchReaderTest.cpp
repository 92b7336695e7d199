#include "tests/core/storage/HistoryFixture.h"

#include "core/storage/PageSearch.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/SearchReader.h"
#include "core/support/Unicode.h"

#include <gmock/gmock.h>

#include <algorithm>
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

namespace {

// A plain substring search over the rows as written, newest first: what every page must be.
std::vector<Uuid> oracle(const std::vector<ClipboardItem>& newestFirst, const std::string& query,
                         std::size_t skip, std::size_t limit) {
    const std::string wanted = unicode::foldCase(unicode::trimWhiteSpace(query));
    std::vector<Uuid> ids;
    std::size_t seen = 0;
    for (const auto& item : newestFirst) {
        if (unicode::foldCase(item.text.value_or("")).find(wanted) == std::string::npos)
            continue;
        if (seen++ >= skip && ids.size() < limit)
            ids.push_back(item.id);
    }
    return ids;
}

} // namespace

// The page read apart (the search reader's own connection), the page read whole on the
// program's connection and a plain substring search agree, for queries of one or two code
// points (which the index answers from its list of trigrams) and longer ones, Latin or not, on
// a history whose long row is past the main thread's budget, so that the page of most queries
// is really left to the reader. A reader that could not read a page says so: an empty page is
// only ever no match.
TEST_F(HistoryDatabaseTest, PagesReadApartAreThoseReadWholeAndThoseOfASubstringSearch) {
    std::vector<ClipboardItem> rows; // oldest first
    double at = 1;
    // More older rows than a search compares before it asks the index, so that the index (and
    // its list of trigrams, for the short queries) answers on both connections.
    for (std::int64_t i = 0; i < searchIndex::recentRowBudget + 100; ++i)
        rows.push_back(textItem("older row " + std::to_string(i), at++));
    db->insertBatch(rows);
    const auto add = [&](std::string text) {
        rows.push_back(textItem(std::move(text), at++));
        db->insert(rows.back());
    };
    for (int i = 0; i < 36; ++i)
        add("qz filler " + std::to_string(i));
    for (const char* text :
         {"with qz two", "Straße ẞ groß", "GROSS", "smile 😀 here", "😀", "東京タワー", "京都",
          "東京", "㐀 first of extension A", "䶵 last of extension A", "emoji pair 😀😀x", "東京都庁",
          "QZ upper", "plain latin text"})
        add(text);
    // Matches for every query, too deep in a text for the main thread to reach.
    std::string longText(3'000'000, 'y');
    add(longText + " qz 東京 😀 ẞ 㐀 䶵 needle-far");
    add("newest qz 😀");
    add("newest none");
    buildSearchIndex(*db);
    EXPECT_EQ(search("東京").size(), 4u); // the index takes the rows in
    ASSERT_TRUE(db->hasSearchIndex());
    const std::vector<ClipboardItem> newestFirst(rows.rbegin(), rows.rend());
    const auto reader = db->searchReader();
    ASSERT_TRUE(reader);

    const std::vector<std::string> queries = {// One or two code points.
                                              "qz", "q", "z", "ẞ", "ß", "😀", "東京", "東", "㐀",
                                              "䶵", "ss",
                                              // Three or more.
                                              "with qz", "東京タワー", "needle-far", "😀😀x",
                                              "qz filler 1", "STRASSE", "straße", "no such text"};
    std::uint64_t generation = 0;
    int leftToTheReader = 0;
    for (const auto& query : queries) {
        std::optional<ClipboardItem> cursor;
        for (std::size_t skip = 0; skip <= 30; skip += 30) {
            const auto expected = oracle(newestFirst, query, skip, 30);
            const auto whole = db->fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all,
                                             query, cursor, std::nullopt);
            EXPECT_EQ(idsOf(whole), expected) << query << " whole, from " << skip;
            const auto apart =
                reader->fetchPage(++generation,
                                  PageRequest::make(30, std::nullopt, std::nullopt,
                                                    ItemCategory::all, query, cursor, std::nullopt),
                                  db->hasSearchIndex());
            ASSERT_TRUE(apart) << query << " apart, from " << skip;
            EXPECT_EQ(idsOf(*apart), expected) << query << " apart, from " << skip;
            const auto budget = db->fetchPageWithinBudget(
                30, std::nullopt, std::nullopt, ItemCategory::all, query, cursor, std::nullopt);
            EXPECT_FALSE(budget.failed) << query;
            const auto found = idsOf(budget.items);
            if (budget.complete) {
                EXPECT_EQ(found, expected) << query << " within the budget, from " << skip;
            } else {
                ++leftToTheReader;
                ASSERT_LE(found.size(), expected.size()) << query;
                EXPECT_TRUE(std::equal(found.begin(), found.end(), expected.begin()))
                    << query << " within the budget, from " << skip;
            }
            if (whole.size() < 30)
                break;
            cursor = whole.back();
        }
    }
    EXPECT_GE(leftToTheReader, 10);
}
