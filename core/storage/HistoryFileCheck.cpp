#include "core/storage/HistoryFileCheck.h"

#include "core/storage/ItemRow.h"
#include "core/storage/Statement.h"
#include "core/storage/UtcStamp.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>

namespace tandle::historyFile {

namespace {

namespace fs = std::filesystem;

// Whether a write-ahead log with frames lies beside the file: the file alone may then be a
// state no commit left (a copy of the log into it cut short) that the log completes.
bool hasLog(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file.string() + "-wal", error);
    return !error && size > 0;
}

// A read-only view of the file that never writes it (no checkpoint): with its log when it has
// one, else lock-free, as it stands.
sqlite3* openForReading(const fs::path& file) {
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || std::strchr("/-_.~", c)) {
            uri += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    uri += hasLog(file) ? "?mode=ro" : "?immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

bool hasSQLiteHeader(const fs::path& file) {
    std::array<char, 16> header{};
    std::ifstream in(file, std::ios::binary);
    in.read(header.data(), header.size());
    return in && std::memcmp(header.data(), "SQLite format 3", 16) == 0;
}

Verdict verdictOf(int code) {
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return Verdict::notADatabase;
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
        return Verdict::damaged;
    default:
        return Verdict::undecided;
    }
}

// The 15 columns of the current layout, each read from the table when it has it.
std::string salvageColumns(const std::vector<std::string>& present) {
    auto has = [&present](const char* name) {
        return std::find(present.begin(), present.end(), name) != present.end();
    };
    static const char* names[] = {"id",
                                  "kind",
                                  "text",
                                  "ocr_text",
                                  "image_filename",
                                  "file_path",
                                  "file_name",
                                  "file_size",
                                  "created_at",
                                  "source_bundle_id",
                                  "source_app_name",
                                  "original_path",
                                  "is_favorite",
                                  "image_pixel_size",
                                  "folder_id"};
    std::string list;
    for (const char* name : names) {
        if (!list.empty())
            list += ", ";
        if (has(name))
            list += name;
        else if (std::strcmp(name, "is_favorite") == 0)
            list += has("is_pinned") ? "is_pinned" : "0";
        else if (std::strcmp(name, "created_at") == 0)
            list += "0";
        else
            list += "NULL";
    }
    return list;
}

// The lowest and highest rowid of `items`, each when it can be read: from the table itself,
// else from what its indexes hold (their pages lie elsewhere in the file than the table's).
struct RowidRange {
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> last;
};

void widen(RowidRange& range, std::int64_t rowid) {
    range.first = std::min(range.first.value_or(rowid), rowid);
    range.last = std::max(range.last.value_or(rowid), rowid);
}

RowidRange rowidRange(sqlite3* db, StatementCache& cache) {
    RowidRange range;
    for (const char* sql : {"SELECT min(rowid) FROM items;", "SELECT max(rowid) FROM items;"})
        if (auto statement = cache.prepare(db, sql))
            if (statement.step() == SQLITE_ROW && !statement.isNull(0))
                widen(range, statement.int64Value(0));
    std::vector<std::string> indexes;
    if (auto statement = cache.prepare(
            db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'items';"))
        while (statement.step() == SQLITE_ROW)
            if (auto name = statement.text(0))
                indexes.push_back(std::move(*name));
    for (const auto& index : indexes) {
        std::string quoted = "\"";
        for (char c : index)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += '"';
        // A partial index cannot be named for every row; the statement then does not prepare.
        auto statement = cache.prepare(db, "SELECT rowid FROM items INDEXED BY " + quoted + ";");
        if (!statement)
            continue;
        while (statement.step() == SQLITE_ROW)
            widen(range, statement.int64Value(0));
    }
    return range;
}

// Steps of one rowid past rows that cannot be read before the salvage jumps instead.
constexpr std::int64_t salvageWalkBudget = 200'000;

} // namespace

Verdict examine(const fs::path& file, std::int32_t applicationID) {
    std::error_code error;
    const auto status = fs::status(file, error);
    if (!fs::exists(status))
        return error && error != std::errc::no_such_file_or_directory ? Verdict::undecided
                                                                      : Verdict::fresh;
    // A folder or device at the path is no stray file: opening it fails and it stays.
    if (!fs::is_regular_file(status))
        return Verdict::undecided;
    const auto size = fs::file_size(file, error);
    if (error)
        return Verdict::undecided;
    if (size == 0)
        return Verdict::fresh;
    if (size < 100 || !hasSQLiteHeader(file))
        return Verdict::notADatabase;

    sqlite3* db = openForReading(file);
    if (!db)
        return Verdict::undecided;
    Verdict verdict = Verdict::undecided;
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(db, "PRAGMA application_id;", -1, &statement, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_step(statement);
    const std::int32_t id = result == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    statement = nullptr;
    if (result != SQLITE_ROW) {
        verdict = verdictOf(sqlite3_extended_errcode(db));
    } else if (id == applicationID) {
        verdict = Verdict::ours;
    } else if (id != 0) {
        verdict = Verdict::foreign;
    } else {
        std::set<std::string> tables;
        result =
            sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type IN ('table', "
                               "'view', 'trigger') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';",
                               -1, &statement, nullptr);
        if (result == SQLITE_OK)
            while ((result = sqlite3_step(statement)) == SQLITE_ROW)
                tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE) {
            verdict = verdictOf(sqlite3_extended_errcode(db));
        } else if (tables.empty()) {
            verdict = Verdict::adoptable;
        } else {
            const auto columns = itemColumns(db);
            auto has = [&columns](const char* name) {
                return std::find(columns.begin(), columns.end(), name) != columns.end();
            };
            const bool onlyOurs = std::all_of(tables.begin(), tables.end(), [](const auto& t) {
                // items_search*: the search index and its tables, made by a later version;
                // file_devices: the devices of file items.
                // history_file: the history's id.
                return t == "items" || t == "folders" || t == "file_devices" ||
                       t == "history_file" || t.starts_with("items_search");
            });
            verdict = onlyOurs && has("id") && has("kind") && has("created_at") ? Verdict::adoptable
                                                                                : Verdict::foreign;
        }
    }
    sqlite3_close_v2(db);
    return verdict;
}

HistoryFileProblem problemOf(Verdict verdict) {
    switch (verdict) {
    case Verdict::foreign:
        return HistoryFileProblem::foreign;
    case Verdict::damaged:
        return HistoryFileProblem::damaged;
    default:
        return HistoryFileProblem::notADatabase;
    }
}

std::optional<fs::path> setAside(const fs::path& file, SetAsideReason reason) {
    const std::string base =
        file.filename().string() +
        (reason == SetAsideReason::replacement ? ".replacement-" : ".unusable-") + utcStamp();
    fs::path target = file.parent_path() / base;
    std::error_code error;
    for (int n = 2; fs::exists(target, error) || fs::exists(target.string() + "-wal", error); ++n)
        target = file.parent_path() / (base + "-" + std::to_string(n));
    fs::rename(file, target, error);
    if (error)
        return std::nullopt;
    // The log belongs to the file it was written for; the shared-memory index is rebuilt. An
    // empty log (what a reading connection leaves) holds nothing and is not kept.
    for (const char* suffix : {"-wal", "-journal"}) {
        const fs::path companion = file.string() + suffix;
        if (!fs::exists(companion, error))
            continue;
        if (fs::file_size(companion, error) == 0 && !error)
            fs::remove(companion, error);
        else
            fs::rename(companion, target.string() + suffix, error);
    }
    fs::remove(file.string() + "-shm", error);
    return target;
}

bool isSetAsideName(std::string_view name) {
    return name.starts_with("history.sqlite3.unusable-") ||
           name.starts_with("history.sqlite3.replacement-") ||
           name.starts_with("history.sqlite3.log-set-aside-");
}

std::vector<std::string> itemColumns(sqlite3* db) {
    std::vector<std::string> columns;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(items);", -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* name = sqlite3_column_text(statement, 1))
                columns.emplace_back(reinterpret_cast<const char*>(name));
    sqlite3_finalize(statement);
    return columns;
}

Salvage salvage(sqlite3* db) {
    Salvage found;
    // Lets SQLite read a file shorter than its header says, up to where it ends. Nothing is
    // written through this connection.
    sqlite3_exec(db, "PRAGMA writable_schema = ON;", nullptr, nullptr, nullptr);
    StatementCache cache;
    const auto columns = itemColumns(db);
    if (std::find(columns.begin(), columns.end(), "id") != columns.end()) {
        const std::string sql = "SELECT " + salvageColumns(columns) +
                                ", rowid FROM items WHERE rowid >= ? ORDER BY rowid;";
        const RowidRange range = rowidRange(db, cache);
        // Rowids SQLite gives start at 1; one below that is there only when a row says so.
        std::int64_t next = range.first.value_or(1);
        std::int64_t walked = 0;
        std::int64_t jump = 1;
        // The table is read in rowid order. Where a row or a page of it cannot be read, the
        // reading goes on from the next rowid, one at a time, so that every row a lookup by its
        // rowid still reaches is saved, until it reads on past the damage; beyond a budget of
        // such steps (a table of very sparse rowids), by ever longer jumps.
        while (!range.last || next <= *range.last) {
            auto statement = cache.prepare(db, sql);
            if (!statement)
                break;
            statement.bindInt64(1, next);
            int result;
            bool progressed = false;
            while ((result = statement.step()) == SQLITE_ROW) {
                const std::int64_t rowid = statement.int64Value(15);
                progressed = true;
                if (auto item = itemRow::decode(statement))
                    found.items.push_back(std::move(*item));
                if (rowid == std::numeric_limits<std::int64_t>::max()) {
                    result = SQLITE_DONE;
                    break;
                }
                next = rowid + 1;
            }
            if (result == SQLITE_DONE)
                break;
            if (progressed) {
                jump = 1;
                continue; // read again from the first row that failed, then a rowid at a time
            }
            if (++walked > salvageWalkBudget) {
                if (jump > std::numeric_limits<std::int64_t>::max() / 2)
                    break;
                jump *= 2;
            }
            if (next > std::numeric_limits<std::int64_t>::max() - jump)
                break;
            next += jump;
        }
    }
    if (auto statement = cache.prepare(db, "SELECT id, name, created_at FROM folders;")) {
        while (statement.step() == SQLITE_ROW) {
            const auto idText = statement.text(0);
            const auto id = idText ? Uuid::parse(*idText) : std::nullopt;
            auto name = statement.text(1);
            if (id && name)
                found.tags.push_back(
                    {*id, std::move(*name), Date::fromSecondsSince1970(statement.doubleValue(2))});
        }
    }
    return found;
}

} // namespace tandle::historyFile
