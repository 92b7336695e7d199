/*
 * Makes and reads SQLite files through the C API alone. One function counts a table's rows in a
 * copy of a database paired with a copy of a write-ahead log; the other builds a small database
 * and hands back its raw bytes. Both create the scratch folder when needed and leave their working
 * file in it.
 */
#include "tests/support/ForeignHistoryFiles.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace tandle::test {

namespace fs = std::filesystem;

std::int64_t rowsWithLog(const fs::path& scratch, const fs::path& file, const fs::path& log,
                         const char* table) {
    fs::create_directories(scratch);
    const auto paired = scratch / "paired.sqlite3";
    fs::copy_file(file, paired, fs::copy_options::overwrite_existing);
    // SQLite looks for a write-ahead log under the database's own name plus "-wal", so the copy
    // needs exactly this name to be taken in.
    fs::copy_file(log, paired.string() + "-wal", fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    // Stays -1, which no count can be, when the open or the query fails.
    std::int64_t rows = -1;
    if (sqlite3_open_v2(paired.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        const std::string sql = std::string("SELECT count(*) FROM ") + table + ";";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close_v2(db);
    return rows;
}

std::string notesFileBytes(const fs::path& scratch) {
    fs::create_directories(scratch);
    const auto path = scratch / "notes.sqlite3";
    fs::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE notes (body TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                 "SELECT i + 1 FROM n WHERE i < 300) INSERT INTO notes SELECT 'note ' || i FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace tandle::test
