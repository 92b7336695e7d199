#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/ItemCategory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandle::test {

// A second, plain connection to the history file, to prepare old layouts and look at the schema.
class RawSqlite {
public:
    explicit RawSqlite(const std::filesystem::path& file);
    ~RawSqlite();
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    void exec(const std::string& sql);
    // Every row of the first column as text ("NULL" for NULL).
    std::vector<std::string> column(const std::string& sql);
    std::string scalar(const std::string& sql);
    // The detail lines of EXPLAIN QUERY PLAN for a statement, joined by newlines.
    std::string plan(const std::string& sql);

private:
    std::vector<std::string> columnAt(const std::string& sql, int index);

    struct sqlite3* db_ = nullptr;
};

ClipboardItem textItem(std::string text, double createdAt);
ClipboardItem imageItem(const std::string& filename, std::optional<std::int64_t> size,
                        double createdAt);
ClipboardItem fileItem(const std::string& path, double createdAt);
std::vector<Uuid> idsOf(const std::vector<ClipboardItem>& items);

// Runs the writer's upkeep slice after slice until it owes nothing; false when one failed.
bool runUpkeep(SQLiteHistoryDatabase& db);
// Runs the upkeep until a build of the search index ends (its outcome), or it has nothing left.
std::optional<bool> runUpkeepUntilSettled(SQLiteHistoryDatabase& db);
// Compares the index with every row when the opening owes it, as the store does apart, and hands
// the verdict to the database.
void compareSearchIndex(SQLiteHistoryDatabase& db);
// Builds the search index the database owes (after the comparison it may owe first), as the
// writer's upkeep does between changes.
void buildSearchIndex(SQLiteHistoryDatabase& db);

// Runs the SQL through the sqlite3 shell, as a user or a script of theirs would: the exit code,
// and what the shell said in `output`.
int sqliteShell(const std::filesystem::path& file, const std::string& sql, std::string& output);

// A history database opened on a real file in a fresh temp folder ("history/history.sqlite3").
class HistoryDatabaseTest : public ::testing::Test {
protected:
    HistoryDatabaseTest();

    std::vector<ClipboardItem> page(std::int64_t limit,
                                    const std::optional<ClipboardItem>& olderThan = std::nullopt,
                                    const std::optional<ClipboardItem>& newerThan = std::nullopt);
    std::vector<ClipboardItem> search(const std::string& query);

    TempDir dir;
    std::filesystem::path file;
    std::unique_ptr<SQLiteHistoryDatabase> db;
};

} // namespace tandle::test
