// The store after start-up: the integrity check the opening left to the background.
#include "core/storage/SessionRecord.h"
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/DamagedHistory.h"
#include "tests/support/WriteLockHolder.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <set>

namespace tandle::test {
namespace {

using ::testing::HasSubstr;
using ::testing::SizeIs;

constexpr int rowCount = 200;

class Integrity : public HistoryStoreFixture {
protected:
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

    // Every row of the history file, newest first, read by a connection of its own.
    std::vector<std::pair<std::string, std::string>> storedIdsAndTexts() {
        std::vector<std::pair<std::string, std::string>> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(historyFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT id, text FROM items ORDER BY created_at DESC;", -1,
                               &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const auto* text = sqlite3_column_text(statement, 1);
                rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                  text ? reinterpret_cast<const char*>(text) : "");
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close_v2(db);
        return rows;
    }
};

// How the last run ended: with its clean close (the opening trusts the file and owes its check),
// or without it (a kill, a crash: the check is due, and run apart all the same, so that the
// opening of a large history does not wait for a read of every page).
class IntegrityAfterEnding : public Integrity, public ::testing::WithParamInterface<bool> {};

TEST_P(IntegrityAfterEnding, DamageIsFoundAfterStartUpAndEveryReadableRowKept) {
    writeClosedHistory();
    damageLeavesUnnoticed(historyFile(), 3);
    if (!GetParam()) {
        const auto path = historyFile::sessionRecordPath(historyFile());
        auto record = historyFile::readSessionRecord(path);
        ASSERT_TRUE(record);
        record->open = true;
        ASSERT_TRUE(historyFile::writeSessionRecord(path, *record));
    }
    openWatchedStore();
    // The opening has returned and lists the history before the check's verdict: nothing set
    // aside yet.
    EXPECT_TRUE(notices.empty());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("history.sqlite3.unusable-"));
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

INSTANTIATE_TEST_SUITE_P(Endings, IntegrityAfterEnding, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "closed_cleanly" : "killed");
});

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

// Damage met while the program runs, where it hits the rows the session lists: the salvage reads
// every row a lookup by rowid still reaches, and what the session holds (its list, its copies,
// what waits for the file) goes into the new history as well.
TEST_F(Integrity, DamageMetDuringTheSessionKeepsWhatTheSessionHolds) {
    writeClosedHistory();
    {
        // The last run's copies: the newest rows, in the last leaves of the table.
        SQLiteHistoryDatabase lastRun(historyFile());
        ASSERT_FALSE(lastRun.open().has_value());
        std::vector<ClipboardItem> copies;
        for (int i = 0; i < 24; ++i)
            copies.push_back(textRecord("last run " + std::to_string(i) + " · последний " +
                                            std::string(420, 'y'),
                                        start + 1000 + i));
        copies.push_back(textRecord("last run, long · " + std::string(3000, 'z'), start + 1100));
        ASSERT_TRUE(lastRun.insertBatch(copies));
    }
    openWatchedStore();
    store->scheduleStartUpUpkeep();
    executor.drain();
    ASSERT_TRUE(notices.empty());
    std::vector<std::string> listed;
    for (const auto& record : store->items.get())
        listed.push_back(record.id.toString());
    clock.advance(10);
    store->addText("this session · שלום 😀", "org.example.editor", "Editor");
    settle();
    // The disk fills: a long copy waits in memory for the file.
    store->setPageLimit(1);
    clock.advance(10);
    store->addText("kept for the file · " + std::string(20'000, 'k'), std::nullopt, std::nullopt);
    ASSERT_EQ(store->pendingWriteCount(), 1u);

    // Storage fails under the running program: leaves in the middle, and the last run's.
    damageLeavesInRowidOrder(historyFile(), [](std::size_t place, std::size_t count) {
        return (place >= count / 2 && place < count / 2 + 3) ||
               (place + 4 >= count && place + 1 < count);
    });
    for (int page = 0; page < 10 && store->hasOlderItems(); ++page)
        store->loadMore("", ItemCategory::all);
    executor.drain();

    // The full disk's notice, the damage's, and the session's copies written into the new file.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices.front(), "History can't be saved: disk full");
    EXPECT_THAT(notices[1], HasSubstr("items were saved"));
    EXPECT_EQ(notices.back(), StorageNotice::savedAgainNotice().text());
    const auto setAside = std::filesystem::directory_iterator(dir.path());
    std::optional<std::filesystem::path> damaged;
    for (const auto& entry : setAside)
        if (entry.path().filename().string().starts_with("history.sqlite3.unusable-") &&
            !entry.path().filename().string().ends_with("-wal"))
            damaged = entry.path();
    ASSERT_TRUE(damaged);
    const auto readable = idsReadableByRowid(*damaged, 1000);
    EXPECT_LT(readable.size(), rowCount + 25u);
    std::set<std::string> saved;
    std::vector<std::string> texts;
    for (const auto& [id, text] : storedIdsAndTexts()) {
        saved.insert(id);
        texts.push_back(text);
    }
    for (const auto& id : readable)
        EXPECT_TRUE(saved.contains(id)) << "readable by rowid, not saved: " << id;
    for (const auto& id : listed)
        EXPECT_TRUE(saved.contains(id)) << "listed, not saved: " << id;
    ASSERT_GE(texts.size(), 2u);
    EXPECT_TRUE(texts[0].starts_with("kept for the file · kkk"));
    EXPECT_EQ(texts[0].size(), std::string("kept for the file · ").size() + 20'000);
    EXPECT_EQ(texts[1], "this session · שלום 😀");
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_EQ(textsOf(store->items.get())[1], "this session · שלום 😀");
}

// Copies made after the damage is found and before the writer has set the damaged file aside and
// opened a new one wait for that opening, in order, and go into the new history: none is lost,
// however long the salvage takes.
TEST_F(Integrity, CopiesMadeDuringTheSalvageGoIntoTheNewHistory) {
    writeClosedHistory();
    openWatchedStore();
    store->scheduleStartUpUpkeep();
    executor.drain();
    damageLeavesUnnoticed(historyFile(), 3);
    for (int page = 0; page < 10 && store->hasOlderItems(); ++page)
        store->loadMore("", ItemCategory::all);
    // Up to the moment the check has found the damage and the reopening waits for the writer.
    for (int steps = 0; steps < 1000 && store->pendingWriteCount() == 0; ++steps) {
        if (!executor.runOneMain()) {
            ASSERT_TRUE(executor.runNewestBackground());
        }
    }
    ASSERT_GT(store->pendingWriteCount(), 0u);
    ASSERT_TRUE(notices.empty());
    std::vector<std::string> copies;
    for (int i = 0; i < 5; ++i) {
        copies.push_back("copied during the salvage " + std::to_string(i) + " · спасение");
        clock.advance(1);
        store->addText(copies.back(), "org.example.editor", "Editor");
    }

    executor.drain();

    ASSERT_THAT(notices, SizeIs(1u));
    EXPECT_THAT(notices.front(), HasSubstr("the damaged file moved to:"));
    std::vector<std::string> stored;
    for (const auto& [id, text] : storedIdsAndTexts())
        stored.push_back(text);
    for (const auto& copy : copies)
        EXPECT_NE(std::find(stored.begin(), stored.end(), copy), stored.end()) << copy;
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_EQ(textsOf(store->items.get()).front(), copies.back());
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

TEST_F(Integrity, ItsRecordIsNotCountedAmongTheChangesAnEndCouldNotSave) {
    writeClosedHistory();
    openWatchedStore();
    // Another program holds the file through the end: nothing more is written.
    store->setBusyTimeout(0);
    store->scheduleStartUpUpkeep();
    executor.runMain();
    executor.runBackground(); // the check passes
    WriteLockHolder lock(historyFile());
    ASSERT_TRUE(lock.holds());
    // The one change: a clear, refused, which nothing queued after it passes.
    EXPECT_EQ(store->clearUnprotected(), rowCount);
    executor.drain(); // the check's record is queued behind it
    EXPECT_EQ(store->pendingWriteCount(), 1u);
    store.reset();
    lock.release();
    notices.clear();
    openWatchedStore();
    // Refused to the end, as the user was told: lost.
    EXPECT_EQ(notices, std::vector<std::string>{StorageNotice::changesLostOf(1).text()});
}

TEST_F(Integrity, HistoryCheckedAtTheOpeningIsNotCheckedAgain) {
    openWatchedStore(); // a new file
    store->scheduleStartUpUpkeep();
    executor.runMain();
    EXPECT_EQ(executor.pendingBackground(), 0u);
}

} // namespace
} // namespace tandle::test
