// A process killed while SQLite copies the log of a large write into the history file: the file
// alone is then no state any commit left, and the log beside it completes it.
#include "tests/core/storage/HistoryFixture.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tandle;
using namespace tandle::test;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t largeBytes = 6'000'000;

std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path());
    return found;
}

// In a child process: the history takes a large text (its log then holds it), and SQLite starts
// copying the log into the file; the first write past `fileLimit` bytes kills the child
// (SIGXFSZ turned into SIGKILL), part of the log copied and the rest not. Whether it was killed.
bool killDuringLogCopy(const fs::path& file, const ClipboardItem& large, off_t fileLimit) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        std::signal(SIGXFSZ, [](int) { ::kill(::getpid(), SIGKILL); });
        SQLiteHistoryDatabase db(file);
        if (db.open() || !db.insert(large))
            ::_exit(2);
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ::_exit(3);
        const rlimit limit{static_cast<rlim_t>(fileLimit), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
        ::_exit(4); // the copy ended: nothing was cut short
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class InterruptedLogCopy
    : public ::testing::TestWithParam<SQLiteHistoryDatabase::IntegrityCheckAt> {};

} // namespace

TEST_P(InterruptedLogCopy, FileItsLogCompletesOpensAsItIsWithNothingSetAside) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    std::vector<ClipboardItem> small;
    for (int i = 0; i < 20; ++i)
        small.push_back(textItem("small " + std::to_string(i), i));
    {
        SQLiteHistoryDatabase db(file);
        ASSERT_FALSE(db.open().has_value());
        ASSERT_TRUE(db.insertBatch(small));
    }
    const auto before = static_cast<off_t>(fs::file_size(file));
    auto large = textItem(std::string(largeBytes, 'L'), 100);

    ASSERT_TRUE(killDuringLogCopy(file, large, before + 1'000'000))
        << "the child was not killed during the log copy";
    // Part of the log is in the file, not all of it, and the log is still there.
    ASSERT_GT(static_cast<off_t>(fs::file_size(file)), before);
    ASSERT_LT(fs::file_size(file), largeBytes);
    ASSERT_GT(fs::file_size(file.string() + "-wal"), largeBytes);

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open(GetParam()).has_value());

    EXPECT_FALSE(db.recovery().has_value());
    EXPECT_THAT(filesStartingWith(dir.path(), "history.sqlite3.unusable"), IsEmpty());
    EXPECT_THAT(db.fetchAll(), SizeIs(small.size() + 1));
    EXPECT_EQ(db.storedTextBytes(large.id), static_cast<std::int64_t>(largeBytes));
    EXPECT_EQ(db.fetchFullText(small.front().id), small.front().text);
}

INSTANTIATE_TEST_SUITE_P(CheckedAt, InterruptedLogCopy,
                         ::testing::Values(SQLiteHistoryDatabase::IntegrityCheckAt::apart,
                                           SQLiteHistoryDatabase::IntegrityCheckAt::opening),
                         [](const auto& info) {
                             return info.param == SQLiteHistoryDatabase::IntegrityCheckAt::apart
                                        ? std::string("CheckApart")
                                        : std::string("CheckAtOpening");
                         });
