// A history too large to count within a key's time is counted apart: the main thread gives the
// figure it gave last meanwhile, and the count's landing is told; one a change made stale is not
// kept.
#include "tests/core/store/HistoryStoreFixture.h"

namespace tandle::test {
namespace {

class CountApart : public HistoryStoreFixture {
protected:
    void SetUp() override {
        seedTexts(30);
        openStore();
        // Thirty rows stand for a million here.
        store->setCountedAtOnceRows(10);
        told = store->changed.connect([this] { ++changes; });
    }
    std::int64_t all() { return store->count(std::nullopt, ItemCategory::all); }

    int changes = 0;
    Connection told;
};

TEST_F(CountApart, TheLastFigureStandsUntilTheCountApartIsIn) {
    // Nothing of the file is counted on the main thread: none yet before the first count.
    EXPECT_EQ(all(), 0);
    executor.drain();
    EXPECT_GE(changes, 1);
    const auto queries = store->countQueryCount();
    EXPECT_EQ(all(), 30);
    EXPECT_EQ(store->countQueryCount(), queries) << "kept once in";

    store->addText("one more", "org.example.Editor", "Editor");
    EXPECT_EQ(all(), 30) << "the figure given last, while the new count is read apart";
    executor.drain();
    EXPECT_EQ(all(), 31);
    // Each set of rows has its own figure: none yet for the texts alone.
    EXPECT_EQ(store->count(ItemKind::text, ItemCategory::all), 0);
    executor.drain();
    EXPECT_EQ(store->count(ItemKind::text, ItemCategory::all), 31);
}

TEST_F(CountApart, ACountAChangeMadeStaleIsNotKept) {
    EXPECT_EQ(all(), 0);
    // The copy comes while the count of thirty is on its way.
    store->addText("one more", "org.example.Editor", "Editor");
    executor.drain();
    // The thirty counted is not the figure now; it is counted again.
    EXPECT_EQ(all(), 0);
    executor.drain();
    EXPECT_EQ(all(), 31);
}

TEST_F(CountApart, AFigureShownOnceAndASmallHistoryAreCountedAtOnce) {
    // The storage page's figures.
    EXPECT_EQ(store->totalCount(), 30);
    EXPECT_EQ(store->countWhole(ItemKind::text, ItemCategory::all), 30);
    store->setCountedAtOnceRows(SQLiteHistoryDatabase::countedAtOnceRows);
    EXPECT_EQ(store->count(ItemKind::text, ItemCategory::favorites), 0);
    EXPECT_EQ(store->count(ItemKind::text, ItemCategory::all), 30);
}

} // namespace
} // namespace tandle::test
