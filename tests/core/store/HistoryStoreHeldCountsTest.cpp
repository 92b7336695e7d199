// The counts beside the categories while the history file refuses writes: they count what the
// list holds, the copies and changes kept in memory for the file included.
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/ImmutableFolder.h"

#include <gmock/gmock.h>

#include <fstream>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;

using HeldCounts = HistoryStoreFixture;

TEST_F(HeldCounts, FullDiskCountsTheKeptCopiesAndChangesAsListed) {
    auto rows = seedTexts(20, "строка ");
    openStore();
    // The file takes no new page: the long copies are kept in memory. The star and the delete
    // after them need no new page, and wait for nothing of theirs: they are written.
    store->setPageLimit(storedPageCount());
    store->addText("kept · מוחזק " + std::string(20'000, 'a'), "com.a", "Alpha");
    store->addText("kept 😀 " + std::string(20'000, 'b'), "com.a", "Alpha");
    store->toggleFavorite(rows[19]);
    store->deleteItem(rows[5]);
    ASSERT_EQ(storedCount(), 19);
    ASSERT_EQ(store->pendingWriteCount(), 2u);

    ASSERT_EQ(store->items.get().size(), 21u);
    EXPECT_EQ(store->totalCount(), 21);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::all), 21);
    EXPECT_EQ(store->countUpTo(99, ItemCategory::all), 21);
    EXPECT_EQ(store->countUpTo(21, ItemCategory::all), 21);
    EXPECT_EQ(store->countUpTo(20, ItemCategory::all), 20);
    EXPECT_EQ(store->count(ItemKind::text, ItemCategory::all), 21);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::favorites), 1);
    EXPECT_EQ(store->countUpTo(99, ItemCategory::favorites), 1);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::all, std::nullopt, "com.a"), 2);
    EXPECT_EQ(store->countSource("com.a"), 2);
    EXPECT_EQ(store->countSource(std::nullopt), 19);
    EXPECT_THAT(store->sourceCounts(), ElementsAre(SourceCount{"com.a", "Alpha", 2}));
    EXPECT_EQ(store->unprotectedCount(), 20);
}

TEST_F(HeldCounts, HistoryThatCannotBeOpenedCountsTheListedCopy) {
    // A file where the history's folder should be: nothing can be opened or made there.
    std::ofstream(dir / "in the way") << "not a folder";
    HistoryStore blocked(dir / "in the way", HistoryStore::noLimit, executor, clock);
    blocked.load();
    blocked.addText("copied anyway · 复制", "org.example.editor", "Editor");

    ASSERT_EQ(blocked.items.get().size(), 1u);
    EXPECT_EQ(blocked.count(std::nullopt, ItemCategory::all), 1);
    EXPECT_EQ(blocked.countUpTo(99, ItemCategory::all), 1);
    EXPECT_EQ(blocked.totalCount(), 1);
    EXPECT_EQ(blocked.countSource("org.example.editor"), 1);
}

TEST_F(HeldCounts, ReadOnlyFolderCountsTheCopiesKeptBesideItsHistory) {
    {
        SQLiteHistoryDatabase earlier(dir / "history.sqlite3");
        ASSERT_FALSE(earlier.open().has_value());
        ASSERT_TRUE(earlier.insert(textRecord("earlier", start)));
    } // folded into the file
    std::filesystem::create_directories(dir / "images");
    if (!setImmutable(dir.path(), true))
        GTEST_SKIP() << "this file system has no immutable flag";
    openStore();
    store->addText("while read-only 1", std::nullopt, std::nullopt);
    store->addText("while read-only 2", std::nullopt, std::nullopt);
    const auto listed = store->items.get().size();
    const auto counted = store->countUpTo(99, ItemCategory::all);
    store.reset();
    setImmutable(dir.path(), false);

    EXPECT_EQ(listed, 3u);
    EXPECT_EQ(counted, 3);
}

} // namespace
} // namespace tandle::test
