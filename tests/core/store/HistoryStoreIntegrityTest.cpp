// The store after start-up: the integrity check the opening left to the background.
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/DamagedHistory.h"

#include <gmock/gmock.h>

namespace tandle::test {
namespace {

using ::testing::HasSubstr;
using ::testing::SizeIs;

constexpr int rowCount = 200;

class Integrity : public HistoryStoreFixture {
protected:
    std::filesystem::path historyFile() const { return dir / "history.sqlite3"; }

    // A history an earlier run closed cleanly: rows "row 0" (oldest) to "row 199".
    void writeClosedHistory() {
        SQLiteHistoryDatabase db(historyFile());
        ASSERT_FALSE(db.open().has_value());
        std::vector<ClipboardItem> records;
        for (int i = 0; i < rowCount; ++i)
            records.push_back(
                textRecord("row " + std::to_string(i) + " " + std::string(900, 'x'), start + i));
        ASSERT_TRUE(db.insertBatch(records));
    }

    void openWatchedStore() {
        openStore();
        store->setStorageNoticeHandler(
            [this](const StorageNotice& notice) { notices.push_back(notice.text()); });
    }

    std::vector<std::string> notices;
};

TEST_F(Integrity, DamageTheOpeningTrustedIsFoundAfterStartUpAndEveryReadableRowKept) {
    writeClosedHistory();
    damageLeavesUnnoticed(historyFile(), 3);
    openWatchedStore();
    // Trusted at the opening: nothing set aside yet.
    EXPECT_TRUE(notices.empty());
    ASSERT_THAT(store->items.get(), SizeIs(HistoryStore::pageSize));
    // Copied after start-up, before the check ends.
    store->addText("скопировано после запуска · שלום · 😀", "org.example.editor", "Editor");

    store->scheduleStartUpUpkeep();
    executor.drain();

    ASSERT_THAT(notices, SizeIs(1u));
    EXPECT_THAT(notices.front(), HasSubstr("the damaged file moved to:\n" +
                                           (dir / "history.sqlite3.unusable-").string()));
    const auto kept = storedCount();
    EXPECT_GE(kept, 170);
    EXPECT_LE(kept, rowCount);
    EXPECT_THAT(notices.front(), HasSubstr(std::to_string(kept) + " items were saved"));
    // The window is the new history's, the copy made during the session on top.
    ASSERT_FALSE(store->items.get().empty());
    EXPECT_EQ(store->items.get().front().text, "скопировано после запуска · שלום · 😀");
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    // The new file passed at its making: the next session trusts it again.
    store->close();
    openStore();
    EXPECT_EQ(storedCount(), kept);
}

TEST_F(Integrity, DamageMetDuringTheSessionIsCheckedAndToldAtOnce) {
    writeClosedHistory();
    openWatchedStore();
    store->scheduleStartUpUpkeep();
    executor.drain();
    ASSERT_TRUE(notices.empty()); // whole at start
    // Storage fails under the running program; the rows it has not read yet are hit.
    damageLeavesUnnoticed(historyFile(), 3);
    for (int page = 0; page < 10 && store->hasOlderItems(); ++page)
        store->loadMore("", ItemCategory::all);
    executor.drain();

    ASSERT_THAT(notices, SizeIs(1u));
    EXPECT_THAT(notices.front(), HasSubstr("the damaged file moved to:\n" +
                                           (dir / "history.sqlite3.unusable-").string()));
    const auto kept = storedCount();
    EXPECT_GE(kept, 170);
    EXPECT_LT(kept, rowCount);
    EXPECT_THAT(store->items.get(), SizeIs(HistoryStore::pageSize));
}

TEST_F(Integrity, IntactHistoryIsLeftAsItIsAfterTheCheck) {
    writeClosedHistory();
    openWatchedStore();
    store->scheduleStartUpUpkeep();
    EXPECT_EQ(executor.pendingBackground(), 0u); // nothing before the first turn
    executor.drain();
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(storedCount(), rowCount);
    EXPECT_THAT(store->items.get(), SizeIs(HistoryStore::pageSize));
}

TEST_F(Integrity, HistoryCheckedAtTheOpeningIsNotCheckedAgain) {
    openWatchedStore(); // a new file
    store->scheduleStartUpUpkeep();
    executor.runMain();
    EXPECT_EQ(executor.pendingBackground(), 0u);
}

} // namespace
} // namespace tandle::test
