// A run killed with copies only in its log, and the history's files copied or restored before the
// next start. The log goes with the state of the history it was written for, wherever the files
// sit: a whole copy of the folder opens with every copy; an older copy of the same history put
// back in place is read as it is, and the log is set aside whole and told.
#include "tests/core/store/ReplacedHistoryFixture.h"
#include "tests/support/ForeignHistoryFiles.h"
#include "tests/support/KilledHistoryRun.h"

#include "core/storage/HistoryWriter.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace tandle::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

std::int64_t rowsWithText(const fs::path& file, const std::string& text) {
    sqlite3* db = nullptr;
    std::int64_t rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM items WHERE text = ?;", -1, &count,
                               nullptr) == SQLITE_OK &&
            sqlite3_bind_text(count, 1, text.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close_v2(db);
    return rows;
}

class KilledWithItsLogLive : public ReplacedHistoryFixture {
protected:
    void SetUp() override { writeHistory(historyFile(), numbered("earlier ", 300)); }

    // In the child: `count` copies, the log folded whole (as when the writer has been idle)
    // after each copy named in `foldsAfter`; killed with the last copies only in the log.
    bool copiesThenKilled(int count, const std::vector<int>& foldsAfter,
                          const std::function<void(int)>& afterFold = {}) {
        openWatchedStore();
        for (int i = 0; i < count; ++i) {
            copy("this session " + std::to_string(i));
            if (std::find(foldsAfter.begin(), foldsAfter.end(), i) == foldsAfter.end())
                continue;
            executor.advance(HistoryWriter::idleFoldSeconds + 1);
            if (afterFold)
                afterFold(i);
        }
        std::error_code error;
        return fs::file_size(historyFile().string() + "-wal", error) > 0 && !error;
    }

    // The rows of the history at `folder` as a store opened there lists them, and what it told.
    std::int64_t openedAt(const fs::path& folder, std::vector<std::string>& told) {
        store.reset();
        store = std::make_unique<HistoryStore>(folder, HistoryStore::noLimit, executor, clock);
        store->setStorageNoticeHandler(
            [&told](const StorageNotice& notice) { told.push_back(notice.text()); });
        store->load();
        settle();
        return store->totalCount();
    }
};

struct FoldCase {
    const char* name;
    std::vector<int> foldsAfter;
};

void PrintTo(const FoldCase& c, std::ostream* out) {
    *out << c.name;
}

class WholeFolderCopied : public KilledWithItsLogLive,
                          public ::testing::WithParamInterface<FoldCase> {};

TEST_P(WholeFolderCopied, OpensWithEveryCommittedCopyAndSetsNothingAside) {
    ASSERT_TRUE(runUntilKilled([this] { return copiesThenKilled(20, GetParam().foldsAfter); }));
    // Another home, as a restore from a backup or a move to a new disk makes it.
    const TempDir other;
    const fs::path home = other.path() / "home";
    fs::create_directories(home);
    const std::string command =
        "cp -a '" + dir.path().string() + "/.' '" + (home / "tandle").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_GT(fs::file_size(home / "tandle" / "history.sqlite3-wal"), 0u);

    std::vector<std::string> told;
    EXPECT_EQ(openedAt(home / "tandle", told), 320);
    EXPECT_THAT(told, Not(Contains(HasSubstr("set aside"))));
    EXPECT_THAT(told, Not(Contains(HasSubstr("damaged"))));
    store.reset();
    for (const char* text : {"this session 0", "this session 19", "earlier 299"})
        EXPECT_EQ(rowsWithText(home / "tandle" / "history.sqlite3", text), 1) << text;
    EXPECT_THAT(filesStartingWith(home / "tandle", "history.sqlite3.log-set-aside-"), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Folds, WholeFolderCopied,
                         ::testing::Values(FoldCase{"none", {}}, FoldCase{"one", {9}},
                                           FoldCase{"three", {4, 9, 14}}),
                         [](const auto& info) { return std::string(info.param.name); });

// An older copy of the history (a backup) written over the file in place: it keeps the file's
// inode, birth time and id, not the state the log goes on from.
struct BackupCase {
    const char* name;
    int takenAfterFold; // -1: before the run, as a backup of an earlier day
    std::int64_t rowsInBackup;
};

void PrintTo(const BackupCase& c, std::ostream* out) {
    *out << c.name;
}

class OlderCopyWrittenBack : public KilledWithItsLogLive,
                             public ::testing::WithParamInterface<BackupCase> {};

TEST_P(OlderCopyWrittenBack, IsReadAsItIsAndTheLogIsSetAsideWholeAndTold) {
    const fs::path backup = dir / "backup.sqlite3";
    if (GetParam().takenAfterFold < 0)
        fs::copy_file(historyFile(), backup);
    ASSERT_TRUE(runUntilKilled([this, &backup] {
        return copiesThenKilled(15, {4, 9}, [this, &backup](int i) {
            if (i == GetParam().takenAfterFold)
                fs::copy_file(historyFile(), backup);
        });
    }));
    const std::string atTheKill = bytesOf(historyFile());
    {
        // Written over it in place: the same inode.
        std::ofstream(historyFile(), std::ios::binary | std::ios::trunc) << bytesOf(backup);
    }

    openWatchedStore();
    EXPECT_THAT(notices, Not(Contains(HasSubstr("damaged"))));
    EXPECT_EQ(storedCount(), GetParam().rowsInBackup);
    const auto told = std::find_if(notices.begin(), notices.end(), [](const auto& notice) {
        return notice.find("set aside") != std::string::npos;
    });
    ASSERT_NE(told, notices.end()) << "the set-aside log was not told";
    const fs::path log = told->substr(told->rfind('\n') + 1);
    ASSERT_TRUE(fs::exists(log));
    // Read with the file it was written for (as the kill left it), it holds every copy.
    const fs::path killed = dir / "scratch" / "as-killed.sqlite3";
    fs::create_directories(killed.parent_path());
    std::ofstream(killed, std::ios::binary) << atTheKill;
    EXPECT_EQ(rowsWithLog(dir / "scratch" / "read", killed, log), 315);
}

INSTANTIATE_TEST_SUITE_P(Backups, OlderCopyWrittenBack,
                         ::testing::Values(BackupCase{"ofAnEarlierDay", -1, 300},
                                           BackupCase{"afterTheFirstFold", 4, 305}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandle::test
