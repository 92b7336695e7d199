// Connections to a history whose shared-memory file ("-shm") another program makes immutable
// while they have it mapped: SQLite would write into the mapping and the kernel end the process
// (SIGBUS). Writes are refused as an I/O error instead, reads go on, and once the flag is gone
// everything is written.
#include "core/storage/GuardedVfs.h"
#include "tests/support/FlagApart.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

using namespace tandle;
using namespace tandle::test;

namespace {

namespace fs = std::filesystem;

class Connection {
public:
    Connection(const fs::path& file, int flags) {
        GuardedVfs::install();
        opened_ = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
        sqlite3_extended_result_codes(db_, 1);
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int opened() const { return opened_; }
    int exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    }
    std::string message() const { return sqlite3_errmsg(db_); }
    // The rows, or -1 when they cannot be read.
    long long count() {
        sqlite3_stmt* statement = nullptr;
        long long rows = -1;
        if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM t;", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return rows;
    }
    void close() {
        if (db_)
            sqlite3_close_v2(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    int opened_ = SQLITE_ERROR;
};

// When the flag comes.
enum class Moment {
    beforeTheWrite, // before the write transaction begins
    insideTheWrite, // after its rows, before its commit writes the frames and their index
    beforeACheckpoint,
    beforeTheClose, // the last connection's close, which would fold the log
};

struct GuardCase {
    const char* name;
    Moment moment;
};

class SharedMemoryMadeImmutable : public ::testing::TestWithParam<GuardCase> {
protected:
    fs::path file() const { return dir / "history.sqlite3"; }
    fs::path sharedMemory() const { return dir / "history.sqlite3-shm"; }
    TempDir dir;
};

TEST_P(SharedMemoryMadeImmutable, RefusesWritesReadsOnAndWritesOnceItCanBe) {
    const Moment moment = GetParam().moment;
    auto writer = std::make_unique<Connection>(file(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_EQ(writer->opened(), SQLITE_OK);
    ASSERT_EQ(writer->exec("PRAGMA journal_mode = WAL; CREATE TABLE t(x);"), SQLITE_OK);
    // Its checkpoints are asked for, never made at a commit.
    ASSERT_EQ(writer->exec("PRAGMA wal_autocheckpoint = 0;"), SQLITE_OK);
    auto reader = std::make_unique<Connection>(file(), SQLITE_OPEN_READONLY);
    ASSERT_EQ(reader->count(), 0);
    ASSERT_EQ(writer->exec("INSERT INTO t VALUES (1), (2);"), SQLITE_OK);
    // No reader has read since that commit: the next one moves a read mark.
    if (moment == Moment::insideTheWrite)
        ASSERT_EQ(writer->exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (3);"), SQLITE_OK);

    ImmutableApart frozen(sharedMemory());
    if (!frozen.isSet())
        GTEST_SKIP() << "this file system has no immutable flag";

    EXPECT_EQ(reader->count(), 2);
    switch (moment) {
    case Moment::beforeTheWrite:
        EXPECT_EQ(writer->exec("INSERT INTO t VALUES (3);") & 0xff, SQLITE_IOERR);
        EXPECT_EQ(writer->message(), "disk I/O error");
        break;
    case Moment::insideTheWrite:
        EXPECT_EQ(writer->exec("COMMIT;") & 0xff, SQLITE_IOERR);
        writer->exec("ROLLBACK;");
        break;
    case Moment::beforeACheckpoint:
        EXPECT_EQ(writer->exec("PRAGMA wal_checkpoint(TRUNCATE);") & 0xff, SQLITE_IOERR);
        break;
    case Moment::beforeTheClose:
        reader->close();
        writer->close();
        // The log is left for the next opening, whole.
        EXPECT_GT(fs::file_size(dir / "history.sqlite3-wal"), 0u);
        break;
    }
    EXPECT_EQ(reader->count(), moment == Moment::beforeTheClose ? -1 : 2);

    frozen.release();
    ASSERT_FALSE(frozen.isSet());
    if (moment == Moment::beforeTheClose) {
        writer = std::make_unique<Connection>(file(), SQLITE_OPEN_READWRITE);
        reader = std::make_unique<Connection>(file(), SQLITE_OPEN_READONLY);
    }
    EXPECT_EQ(writer->exec("INSERT INTO t VALUES (3);"), SQLITE_OK) << writer->message();
    EXPECT_EQ(writer->exec("PRAGMA wal_checkpoint(TRUNCATE);"), SQLITE_OK) << writer->message();
    EXPECT_EQ(reader->count(), 3);
    EXPECT_EQ(writer->count(), 3);
}

INSTANTIATE_TEST_SUITE_P(GuardedVfs, SharedMemoryMadeImmutable,
                         ::testing::Values(GuardCase{"beforeTheWrite", Moment::beforeTheWrite},
                                           GuardCase{"insideTheWrite", Moment::insideTheWrite},
                                           GuardCase{"beforeACheckpoint",
                                                     Moment::beforeACheckpoint},
                                           GuardCase{"beforeTheClose", Moment::beforeTheClose}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
