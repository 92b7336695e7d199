// The main thread's share of a search ends at its budget, whatever the query: what it decided by
// then is listed at once, and the page is read apart.
#include "core/storage/SearchIndex.h"
#include "tests/core/store/HistoryStoreFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <string>
#include <vector>

namespace tandle::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class SearchBudget : public HistoryStoreFixture {
protected:
    // `texts` oldest first, one second apart, written as another run left them, and indexed by
    // the store's writer.
    void openIndexed(const std::vector<std::string>& texts) {
        {
            SQLiteHistoryDatabase file(dir / "history.sqlite3");
            ASSERT_FALSE(file.open().has_value());
            std::vector<ClipboardItem> records;
            for (std::size_t i = 0; i < texts.size(); ++i)
                records.push_back(textRecord(texts[i], start + static_cast<double>(i)));
            ASSERT_TRUE(file.insertBatch(records));
            file.close();
        }
        openStore();
        store->scheduleStartUpUpkeep();
        settle();
    }

    // The texts of `texts` that hold `query`, newest first, at most a page of them.
    static std::vector<std::string> matches(const std::vector<std::string>& texts,
                                            const std::string& query) {
        std::vector<std::string> found;
        for (auto text = texts.rbegin(); text != texts.rend() && found.size() < 30; ++text)
            if (text->find(query) != std::string::npos)
                found.push_back(*text);
        return found;
    }

    void readNewestSearch() {
        ASSERT_TRUE(executor.runNewestBackground());
        executor.runMain();
    }
};

TEST_F(SearchBudget, SearchPastItsTimeListsNothingYetAndReadsItsPageApart) {
    std::vector<std::string> texts;
    for (int i = 0; i < 120; ++i)
        texts.push_back("row " + std::to_string(i));
    openIndexed(texts);
    for (const std::string query : {"row 7", "ow", "w"}) {
        SCOPED_TRACE(query);
        store->resetToInitialPage();
        store->setReadBudget(std::chrono::minutes(1));
        EXPECT_THAT(textsOf(store->search(query)), ElementsAreArray(matches(texts, query)));
        EXPECT_FALSE(store->isSearchingApart()) << "found within a budget it does not reach";

        store->resetToInitialPage();
        store->setReadBudget(std::chrono::steady_clock::duration::zero());
        EXPECT_THAT(store->search(query), IsEmpty());
        EXPECT_TRUE(store->isSearchingApart());
        readNewestSearch();
        EXPECT_FALSE(store->isSearchingApart());
        EXPECT_THAT(textsOf(store->search(query)), ElementsAreArray(matches(texts, query)));
    }
}

TEST_F(SearchBudget, QueryOfCommonTrigramsListsTheNewestMatchesAndReadsTheRestApart) {
    // Each trigram of "ab cd" is in more rows than a search on the main thread asks the index
    // for; the query itself is in one row of 250, six of them among the newest rows a search
    // compares first.
    std::vector<std::string> texts;
    const auto rows = static_cast<int>(searchIndex::rareTrigramRows) + 1100;
    for (int i = 0; i < rows; ++i)
        texts.push_back((i % 250 == 0 ? "ab cd " : "ab xx b c yy cd ") + std::to_string(i));
    openIndexed(texts);
    ASSERT_THAT(textsOf(store->search("yy cd 4")), ElementsAreArray(matches(texts, "yy cd 4")))
        << "a search of a rarer trigram is answered at once";
    ASSERT_FALSE(store->isSearchingApart());
    store->resetToInitialPage();

    const auto all = matches(texts, "ab cd");
    ASSERT_EQ(all.size(), 21u);
    const std::vector<std::string> newest(all.begin(), all.begin() + 6);
    EXPECT_THAT(textsOf(store->search("ab cd")), ElementsAreArray(newest));
    EXPECT_TRUE(store->isSearchingApart());
    readNewestSearch();
    EXPECT_THAT(textsOf(store->search("ab cd")), ElementsAreArray(all));
}

} // namespace
} // namespace tandle::test
