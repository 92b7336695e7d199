// The writer folds the history's log into the file between uses: a long log once it is idle, a
// short one once it has been idle a while; the log is copied apart and then cut to nothing on
// disk, so that the close finds nothing to fold; a reader reading on holds the fold back until it
// lets go, and a change never waits for it.
#include "core/storage/HistoryWriter.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/core/storage/HistoryFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tandle::test {
namespace {

// Rows whose commit and index leave a log of many megabytes: 500 texts of 3 KB.
std::vector<ClipboardItem> rowsPastTheUsualLog(double firstDate) {
    std::vector<ClipboardItem> rows;
    std::uint32_t state = static_cast<std::uint32_t>(firstDate);
    for (int i = 0; i < 500; ++i) {
        std::string letters(3000, ' ');
        for (auto& letter : letters) {
            state = state * 1664525u + 1013904223u;
            letter = static_cast<char>('a' + (state >> 16) % 26);
        }
        rows.push_back(textItem(std::to_string(i) + " " + letters, firstDate + i));
    }
    return rows;
}

// A connection of another reader that holds its snapshot until it lets go.
class ReaderHoldingASnapshot {
public:
    explicit ReaderHoldingASnapshot(const std::filesystem::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM items;", nullptr, nullptr, nullptr);
    }
    ~ReaderHoldingASnapshot() { sqlite3_close_v2(db_); }
    ReaderHoldingASnapshot(const ReaderHoldingASnapshot&) = delete;
    ReaderHoldingASnapshot& operator=(const ReaderHoldingASnapshot&) = delete;
    void letGo() { sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

class LogFoldTest : public HistoryDatabaseTest {
protected:
    LogFoldTest() { writer = std::make_unique<HistoryWriter>(*db, executor); }
    ~LogFoldTest() override {
        if (writer)
            writer->finish(std::chrono::milliseconds(1000));
    }

    void write(std::vector<ClipboardItem> rows) {
        HistoryWriter::Change change;
        for (const auto& row : rows)
            change.keys.push_back(row.id);
        change.write = [rows = std::move(rows)](SQLiteHistoryDatabase& database) {
            return database.insertBatch(rows) ? HistoryWriter::Outcome{}
                                              : database.lastFault().value_or(StorageFault{});
        };
        writer->queue(std::move(change));
    }
    std::uintmax_t logBytes() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(file.string() + "-wal", error);
        return error ? 0 : size;
    }
    // The rows as the file alone holds them, its log left unread.
    std::string rowsInTheFileAlone() const {
        sqlite3* raw = nullptr;
        std::string count = "unreadable";
        const auto uri = "file:" + file.string() + "?immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(raw, "SELECT count(*) FROM items;", -1, &statement, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                count = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        }
        sqlite3_close_v2(raw);
        return count;
    }

    FakeClock clock{Date{1'700'000'000}};
    ManualExecutor executor{&clock};
    std::unique_ptr<HistoryWriter> writer;
};

TEST_F(LogFoldTest, AfterALargeWriteTheIdleWriterLeavesTheLogShortOnDisk) {
    // The first idle after the opening folds what it wrote, however little.
    write({textItem("first", 1)});
    executor.drain();
    EXPECT_EQ(logBytes(), 0u);
    // A short log is left for the close, which copies it in no time.
    write({textItem("second", 2)});
    executor.drain();
    EXPECT_GT(logBytes(), 0u);
    EXPECT_LT(logBytes(), SQLiteHistoryDatabase::foldBytes);

    // Many megabytes of rows and their index: what is left of the log is short.
    write(rowsPastTheUsualLog(10));
    executor.drain();
    EXPECT_LT(logBytes(), SQLiteHistoryDatabase::foldBytes) << "the log keeps its size on disk";
    EXPECT_EQ(rowsInTheFileAlone(), "502") << "rows left in the log alone";
}

TEST_F(LogFoldTest, AReaderHoldingASnapshotDelaysTheFoldUntilItLetsGo) {
    ReaderHoldingASnapshot reader(file);
    write(rowsPastTheUsualLog(1));
    executor.drain();
    EXPECT_GT(logBytes(), 0u) << "a log the reader still needs was cut";
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items;"), "500");

    // Tried again later while it reads on, without copying anything new meanwhile.
    executor.advance(HistoryWriter::foldRetrySeconds);
    EXPECT_GT(logBytes(), 0u);
    EXPECT_GT(executor.pendingDelayed(), 0u) << "the fold was given up";

    reader.letGo();
    executor.advance(HistoryWriter::foldRetrySeconds);
    EXPECT_EQ(logBytes(), 0u);
    EXPECT_EQ(rowsInTheFileAlone(), "500");
    // Folded: nothing more is tried.
    executor.advance(HistoryWriter::foldRetrySeconds * 4);
    EXPECT_EQ(executor.pendingDelayed(), 0u);
}

// A short log, left after each change of a burst, is folded once the writer has been idle a
// while: the close then finds nothing to write. A change that comes within that time starts the
// wait over, so a burst pays for one fold, and a spell folded once is not folded again.
TEST_F(LogFoldTest, AShortLogIsFoldedOnceTheWriterHasBeenIdleAWhile) {
    write({textItem("first", 1)});
    executor.drain(); // the opening's fold
    ASSERT_EQ(logBytes(), 0u);

    for (int i = 0; i < 5; ++i) {
        write({textItem("copy " + std::to_string(i), 10 + i)});
        executor.drain();
        executor.advance(HistoryWriter::idleFoldSeconds - 1);
        EXPECT_GT(logBytes(), 0u) << "folded before the writer was idle long enough, copy " << i;
    }
    EXPECT_EQ(rowsInTheFileAlone(), "1");

    executor.advance(1);
    EXPECT_EQ(logBytes(), 0u) << "the idle writer left its log for the close";
    EXPECT_EQ(rowsInTheFileAlone(), "6");
    // Once for the spell: nothing is timed any more, nothing runs while it lasts.
    EXPECT_EQ(executor.pendingDelayed(), 0u);
    executor.advance(HistoryWriter::idleFoldSeconds * 20);
    EXPECT_EQ(executor.pendingBackground(), 0u);

    // The next change starts a spell of its own, folded in turn.
    write({textItem("later", 100)});
    executor.drain();
    EXPECT_GT(logBytes(), 0u);
    executor.advance(HistoryWriter::idleFoldSeconds);
    EXPECT_EQ(logBytes(), 0u);
    EXPECT_EQ(rowsInTheFileAlone(), "7");
}

// The idle fold is the writer's own work: a change that comes while a reader holds it back is
// written at once and folded with the rest once the reader lets go, and neither the fold nor the
// log cut short is taken for another program's change.
TEST_F(LogFoldTest, TheIdleFoldYieldsToAChangeAndIsNoChangeOfAnotherProgram) {
    int outside = 0;
    writer->setOnOutsideChange([&outside] { ++outside; });
    write({textItem("first", 1)});
    executor.drain();
    write({textItem("second", 2)});
    executor.drain();
    ASSERT_GT(logBytes(), 0u);
    const auto version = writer->outsideVersion();

    auto reader = std::make_unique<ReaderHoldingASnapshot>(file);
    executor.advance(HistoryWriter::idleFoldSeconds);
    EXPECT_GT(logBytes(), 0u) << "a log the reader still needs was cut";

    write({textItem("during the fold", 3)});
    ASSERT_TRUE(executor.runNewestBackground());
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items WHERE text = 'during the fold';"),
              "1")
        << "the change waited for the fold";
    executor.drain();

    reader->letGo();
    executor.advance(HistoryWriter::foldRetrySeconds);
    EXPECT_EQ(logBytes(), 0u);
    EXPECT_EQ(rowsInTheFileAlone(), "3");

    // Another connection sees the file move; the writer knows the move as its own.
    reader.reset();
    writer->probe();
    executor.drain();
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(writer->outsideVersion(), version);
}

// The fold's steps one by one on the writer's connection, the copies apart run when the test
// says: a change committed while a copy is under way is written at once, and its frames are
// folded by the next copy rather than forgotten or cut away.
TEST_F(HistoryDatabaseTest, FramesCommittedWhileTheLogIsFoldedAreFoldedNextAndNeverCutAway) {
    using Fold = SQLiteHistoryDatabase::LogFold;
    std::vector<std::function<void()>> apart;
    db->copyLogApart([&apart](std::function<void()> task) { apart.push_back(std::move(task)); });
    const auto rows = rowsPastTheUsualLog(1);
    ASSERT_TRUE(db->insertBatch(rows));

    ASSERT_EQ(db->foldLog(false), Fold::copying);
    ASSERT_EQ(apart.size(), 1u);
    EXPECT_EQ(db->foldLog(false), Fold::copying) << "one copy at a time";
    EXPECT_EQ(apart.size(), 1u);
    ASSERT_TRUE(db->toggleFavorite(rows.front().id, true)) << "a change waited for the copy";
    apart.front()();
    apart.clear();

    // The star came after what the copy took: copied by the next one, not cut away with the log.
    ASSERT_EQ(db->foldLog(false), Fold::copying);
    ASSERT_EQ(apart.size(), 1u);
    apart.front()();
    apart.clear();
    EXPECT_EQ(db->foldLog(false), Fold::done);
    EXPECT_TRUE(apart.empty());

    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(file.string() + "-wal", error), 0u);
    // With the log empty, what a reader finds is the file alone.
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items WHERE is_favorite = 1;"), "1");
    db->close();
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items WHERE is_favorite = 1;"), "1");
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items;"), "500");
}

} // namespace
} // namespace tandle::test
