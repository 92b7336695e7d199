#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace tandle::test {

// The leaf pages of the `items` table of a closed history file, in the order `orderBy` names
// (a dbstat column: pageno for their place in the file, path for their place in rowid order),
// and the file's page size. They are found on a copy, so the file itself is opened by nobody.
struct ItemLeaves {
    std::vector<std::size_t> pages;
    std::size_t pageSize = 4096;
};
inline ItemLeaves itemLeaves(const std::filesystem::path& file, const char* orderBy) {
    namespace fs = std::filesystem;
    const fs::path copy = file.string() + ".leaves";
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    ItemLeaves leaves;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql =
            std::string("SELECT pageno FROM dbstat WHERE name = 'items' AND pagetype = 'leaf' "
                        "ORDER BY ") +
            orderBy + ";";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            leaves.pages.push_back(static_cast<std::size_t>(sqlite3_column_int64(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_prepare_v2(db, "PRAGMA page_size;", -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            leaves.pageSize = static_cast<std::size_t>(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    fs::remove(copy);
    for (const char* suffix : {"-wal", "-shm"})
        fs::remove(copy.string() + suffix);
    return leaves;
}

// Scribbles over `count` leaf pages in the middle of the `items` table of a closed history file,
// as failing storage would, and keeps the file's size and modification time: nothing outside
// the file's bytes tells that it changed. Returns the damaged bytes.
inline std::string damageLeavesUnnoticed(const std::filesystem::path& file, std::size_t count) {
    namespace fs = std::filesystem;
    const auto [leaves, pageSize] = itemLeaves(file, "pageno");
    const auto modified = fs::last_write_time(file);
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (std::size_t n = leaves.size() / 2; n < leaves.size() / 2 + count && n < leaves.size();
         ++n) {
        const std::size_t from = (leaves[n] - 1) * pageSize;
        for (std::size_t i = from; i < from + pageSize && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(0xA5);
    }
    {
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::last_write_time(file, modified);
    return bytes;
}

// The same for the leaves of `items` that `chosen` picks by their place in rowid order (0 is
// the leaf of the lowest rowids) among `count` leaves. Returns how many were damaged.
inline std::size_t
damageLeavesInRowidOrder(const std::filesystem::path& file,
                         const std::function<bool(std::size_t place, std::size_t count)>& chosen) {
    namespace fs = std::filesystem;
    // A page's path names its place in the tree, so sorting by it follows the rowids.
    const auto [leaves, pageSize] = itemLeaves(file, "path");
    const auto modified = fs::last_write_time(file);
    std::fstream bytes(file, std::ios::binary | std::ios::in | std::ios::out);
    const std::string scribble(pageSize, static_cast<char>(0xA5));
    std::size_t damaged = 0;
    for (std::size_t place = 0; place < leaves.size(); ++place) {
        if (!chosen(place, leaves.size()))
            continue;
        bytes.seekp(static_cast<std::streamoff>((leaves[place] - 1) * pageSize));
        bytes.write(scribble.data(), static_cast<std::streamsize>(scribble.size()));
        ++damaged;
    }
    bytes.close();
    fs::last_write_time(file, modified);
    return damaged;
}

// The ids of the rows of `items` that a lookup by rowid, 1 to `lastRowid`, still reads from a
// history file, opened as it stands (nothing beside it is read or made).
inline std::set<std::string> idsReadableByRowid(const std::filesystem::path& file,
                                                std::int64_t lastRowid) {
    std::set<std::string> ids;
    sqlite3* db = nullptr;
    const std::string uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT id FROM items WHERE rowid = ?;", -1, &statement, nullptr);
        for (std::int64_t rowid = 1; rowid <= lastRowid; ++rowid) {
            sqlite3_reset(statement);
            sqlite3_bind_int64(statement, 1, rowid);
            if (sqlite3_step(statement) == SQLITE_ROW)
                ids.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return ids;
}

} // namespace tandle::test
