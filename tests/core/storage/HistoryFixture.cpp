/*
 * Helpers for tests that work on a real history file. A plain SQLite connection prepares or
 * inspects the file beside the database under test, throwing when a statement fails to prepare or
 * run, and short builders make items with fresh ids. The fixture opens the database in its
 * constructor, so a test body starts with the tables in place. The upkeep helpers drive the
 * database by hand: the index comparison comes first, then slices are run until one fails or none
 * is left.
 */
#include "tests/core/storage/HistoryFixture.h"

#include "core/storage/SearchIndex.h"
#include "core/storage/SearchIndexCheck.h"

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tandle::test {

RawSqlite::RawSqlite(const std::filesystem::path& file) {
    // SQLite creates a missing file but not its folders, so a test can lay out an old file before
    // the database class has opened it.
    std::filesystem::create_directories(file.parent_path());
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.string());
    // The layouts of earlier versions that tests make call these.
    searchIndex::registerFunctions(db_);
}

RawSqlite::~RawSqlite() {
    sqlite3_close_v2(db_);
}

void RawSqlite::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before it is freed and the throw leaves
        // nothing behind.
        std::string error = message ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(error + " in " + sql);
    }
}

std::vector<std::string> RawSqlite::column(const std::string& sql) {
    return columnAt(sql, 0);
}

std::vector<std::string> RawSqlite::columnAt(const std::string& sql, int index) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, index);
        // The pointer lasts only until the next step, hence the copy.
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::string RawSqlite::scalar(const std::string& sql) {
    auto rows = column(sql);
    // No row gives an empty string, while a row holding NULL gives "NULL", as group_concat over an
    // empty table does.
    return rows.empty() ? std::string() : rows.front();
}

std::string RawSqlite::plan(const std::string& sql) {
    std::string lines;
    // Column 3 of EXPLAIN QUERY PLAN is the detail text, after id, parent and an unused one.
    for (const auto& line : columnAt("EXPLAIN QUERY PLAN " + sql, 3))
        lines += line + "\n";
    return lines;
}

ClipboardItem textItem(std::string text, double createdAt) {
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::text;
    item.text = std::move(text);
    item.createdAt = Date::fromSecondsSince1970(createdAt);
    return item;
}

ClipboardItem imageItem(const std::string& filename, std::optional<std::int64_t> size,
                        double createdAt) {
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::image;
    item.imageFilename = filename;
    item.fileSize = size;
    item.createdAt = Date::fromSecondsSince1970(createdAt);
    return item;
}

ClipboardItem fileItem(const std::string& path, double createdAt) {
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::file;
    item.filePath = path;
    // "/a/b.txt" gives "b.txt"; a path ending in a slash gives an empty name.
    item.fileName = std::filesystem::path(path).filename().string();
    item.createdAt = Date::fromSecondsSince1970(createdAt);
    return item;
}

std::vector<Uuid> idsOf(const std::vector<ClipboardItem>& items) {
    std::vector<Uuid> ids;
    for (const auto& item : items)
        ids.push_back(item.id);
    return ids;
}

HistoryDatabaseTest::HistoryDatabaseTest()
    : file(dir / "history" / "history.sqlite3"), db(std::make_unique<SQLiteHistoryDatabase>(file)) {
    const auto error = db->open();
    EXPECT_FALSE(error.has_value()) << (error ? error->description : "");
}

std::vector<ClipboardItem>
HistoryDatabaseTest::page(std::int64_t limit, const std::optional<ClipboardItem>& olderThan,
                          const std::optional<ClipboardItem>& newerThan) {
    return db->fetchPage(limit, std::nullopt, std::nullopt, ItemCategory::all, "", olderThan,
                         newerThan);
}

std::vector<ClipboardItem> HistoryDatabaseTest::search(const std::string& query) {
    return db->fetchPage(100, std::nullopt, std::nullopt, ItemCategory::all, query, std::nullopt,
                         std::nullopt);
}

bool runUpkeep(SQLiteHistoryDatabase& db) {
    // The cap turns an upkeep that never ends into a false result instead of a hung test.
    for (int slices = 0; slices < 1'000'000; ++slices) {
        const auto slice = db.runUpkeepSlice();
        if (slice.failed)
            return false;
        if (!slice.more)
            return true;
    }
    return false;
}

std::optional<bool> runUpkeepUntilSettled(SQLiteHistoryDatabase& db) {
    for (int slices = 0; slices < 1'000'000; ++slices) {
        const auto slice = db.runUpkeepSlice();
        if (slice.indexSettled || slice.failed || !slice.more)
            return slice.indexSettled;
    }
    return std::nullopt;
}

void compareSearchIndex(SQLiteHistoryDatabase& db) {
    if (!db.searchIndexCheckOwed())
        return;
    const auto verdict = SearchIndexCheck(db.fileURL()).run();
    // Undecided returns from here before any verdict is handed over; the caller still runs on.
    ASSERT_NE(verdict, SearchIndexVerdict::undecided);
    db.searchIndexCompared(verdict == SearchIndexVerdict::describesRows);
}

void buildSearchIndex(SQLiteHistoryDatabase& db) {
    compareSearchIndex(db);
    if (!db.searchIndexBuildOwed())
        return;
    EXPECT_TRUE(runUpkeep(db));
    EXPECT_TRUE(db.hasSearchIndex());
}

int sqliteShell(const std::filesystem::path& file, const std::string& sql, std::string& output) {
    const auto script = file.parent_path() / "script.sql";
    const auto said = file.parent_path() / "said.txt";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the shell reads it. With .bail on, the first error ends the run.
    std::ofstream(script) << ".bail on\n" << sql << "\n";
    const std::string command = "sqlite3 '" + file.string() + "' < '" + script.string() + "' > '" +
                                said.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(said);
    output.assign(std::istreambuf_iterator<char>(in), {});
    // system() returns a wait status, not the exit code: on Linux 256 decodes to 1. A shell ended
    // by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tandle::test
