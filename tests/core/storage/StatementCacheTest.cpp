// The statements a connection keeps prepared: lent again by their text, and never those of a
// connection since closed to the one opened after it.
#include "core/storage/BorrowedStatements.h"
#include "core/storage/Statement.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace tandle::test {
namespace {

// A plain connection to a file holding table t (x).
class Connection {
public:
    explicit Connection(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS t (x INTEGER);", nullptr, nullptr, nullptr);
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }
    int rows() const {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db_, "SELECT count(*) FROM t;", -1, &count, nullptr);
        const int found = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
        sqlite3_finalize(count);
        return found;
    }

private:
    sqlite3* db_ = nullptr;
};

constexpr const char* insertRow = "INSERT INTO t (x) VALUES (1);";

// A history opened again, or another file put at its path: the statements kept for the
// connection before are not stepped on the new one's behalf.
TEST(StatementCacheTest, StatementsOfAnotherConnectionAreNotLent) {
    TempDir dir;
    Connection before(dir / "before.sqlite3");
    Connection now(dir / "now.sqlite3");
    StatementCache cache;
    for (auto* db : {before.get(), now.get(), now.get()}) {
        auto statement = cache.prepare(db, insertRow);
        ASSERT_TRUE(statement);
        EXPECT_EQ(sqlite3_db_handle(statement.handle()), db);
        EXPECT_EQ(statement.step(), SQLITE_DONE);
    }
    EXPECT_EQ(before.rows(), 1);
    EXPECT_EQ(now.rows(), 2);
    cache.finalizeAll();
}

// Without the connection's cache, an operation's statements are its own: finalized at its end,
// so that the connection closes whole.
TEST(StatementCacheTest, BorrowedWithoutACacheAreFinalizedAtTheEnd) {
    TempDir dir;
    Connection db(dir / "a.sqlite3");
    {
        BorrowedStatements statements(db.get(), nullptr);
        auto* insert = statements.prepare(insertRow);
        ASSERT_NE(insert, nullptr);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        EXPECT_EQ(statements.prepare("SELECT nothing FROM nowhere;"), nullptr);
    }
    EXPECT_EQ(sqlite3_next_stmt(db.get(), nullptr), nullptr);
    EXPECT_EQ(db.rows(), 1);
}

// With it, they stay prepared for the next operation, rewound: a statement left mid-way holds
// no read open.
TEST(StatementCacheTest, BorrowedFromACacheStayPreparedAndRewound) {
    TempDir dir;
    Connection db(dir / "a.sqlite3");
    StatementCache cache;
    sqlite3_stmt* kept = nullptr;
    for (int i = 0; i < 2; ++i) {
        BorrowedStatements statements(db.get(), &cache);
        ASSERT_NE(statements.prepare(insertRow), nullptr);
        ASSERT_EQ(sqlite3_step(statements.prepare(insertRow)), SQLITE_DONE);
        auto* read = statements.prepare("SELECT x FROM t;");
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(i == 0 || read == kept);
        kept = read;
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    }
    EXPECT_FALSE(sqlite3_stmt_busy(kept));
    EXPECT_EQ(db.rows(), 2);
    cache.finalizeAll();
    EXPECT_EQ(sqlite3_next_stmt(db.get(), nullptr), nullptr);
}

} // namespace
} // namespace tandle::test
