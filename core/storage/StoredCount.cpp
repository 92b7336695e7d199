#include "core/storage/StoredCount.h"

#include "core/storage/Statement.h"

#include <sqlite3.h>

namespace tandle {

namespace {

// Runs `read` with `query` prepared and bound on a read-only connection of its own to `file`;
// nothing when the file or the statement cannot be had.
template <typename Read>
auto readApart(const PinnedFile& file, const historySql::Query& query, const QueueMask* mask,
               Read read) -> decltype(read(std::declval<Statement&>())) {
    sqlite3* db = nullptr;
    if (openPinned(file, file.path.string(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) !=
            SQLITE_OK ||
        !queueMask::registerFunctions(db)) {
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    // A writer's lock is met only while a checkpoint finishes: wait for it a little.
    sqlite3_busy_timeout(db, 1000);
    decltype(read(std::declval<Statement&>())) answer;
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db, query.sql.c_str(), -1, &prepared, nullptr) == SQLITE_OK) {
        // Binds and reads; it only rewinds the statement when it goes, as a cached one.
        {
            Statement statement(prepared);
            statement.bindAll(query.bindings);
            if (query.maskPosition > 0)
                statement.bindPointer(query.maskPosition, const_cast<QueueMask*>(mask),
                                      queueMask::pointerType);
            answer = read(statement);
        }
        sqlite3_finalize(prepared);
    }
    sqlite3_close_v2(db);
    return answer;
}

} // namespace

std::optional<std::int64_t> countStoredApart(const PinnedFile& file, const historySql::Query& query,
                                             const QueueMask* mask) {
    return readApart(file, query, mask, [](Statement& statement) -> std::optional<std::int64_t> {
        if (statement.step() == SQLITE_ROW)
            return statement.int64Value(0);
        return std::nullopt;
    });
}

std::optional<std::vector<SourceCount>> sourceCountsStoredApart(const PinnedFile& file,
                                                                const QueueMask* mask) {
    return readApart(file, historySql::sourceCountsQuery(mask), mask,
                     [](Statement& statement) -> std::optional<std::vector<SourceCount>> {
                         std::vector<SourceCount> counts;
                         if (!readSourceCounts(statement, counts))
                             return std::nullopt;
                         return counts;
                     });
}

bool readSourceCounts(Statement& statement, std::vector<SourceCount>& counts) {
    int stepped = SQLITE_ROW;
    while ((stepped = statement.step()) == SQLITE_ROW) {
        auto bundleID = statement.text(0);
        auto name = statement.text(1);
        if (bundleID && name)
            counts.push_back({std::move(*bundleID), std::move(*name), statement.int64Value(2)});
    }
    return stepped == SQLITE_DONE;
}

} // namespace tandle
