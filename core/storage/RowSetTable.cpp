/*
 * Serves a row set already in memory to SQL as a read-only table, so a statement can join against
 * it without copying it into the database. The planner's choice in bestIndex hands the bound
 * pointer to filter, which stores it in the cursor; eof, column and next then walk its rowids by
 * position. The set is borrowed, so it must outlive the statement's run and stay unchanged
 * meanwhile.
 */
#include "core/storage/RowSetTable.h"

#include "core/storage/SearchIndex.h"

#include <sqlite3.h>

#include <cstddef>
#include <new>

namespace tandle::searchIndex {

namespace {

// SQLite holds only the address of `base` and the callbacks cast it back, so `base` must stay the
// first member.
struct Cursor {
    sqlite3_vtab_cursor base{};
    const RowSet* rows = nullptr;
    std::size_t at = 0;
};

int connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**) {
    // The order here fixes the column numbers used below: value is 0, rows is 1.
    const int declared = sqlite3_declare_vtab(db, "CREATE TABLE x(value INTEGER, rows HIDDEN)");
    if (declared != SQLITE_OK)
        return declared;
    *table = new (std::nothrow) sqlite3_vtab{};
    return *table ? SQLITE_OK : SQLITE_NOMEM;
}

int disconnect(sqlite3_vtab* table) {
    delete table;
    return SQLITE_OK;
}

// Only a plan that binds the set can run: without it there is nothing to list.
int bestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.iColumn != 1 || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        // Refuses this plan only: the planner may still find a join order in which the argument is
        // known.
        if (!constraint.usable)
            return SQLITE_CONSTRAINT;
        // Position 1 here arrives as values[0] in filter.
        info->aConstraintUsage[i].argvIndex = 1;
        // Without this SQLite may test `rows` again itself, and column answers null for it, so no
        // row would match.
        info->aConstraintUsage[i].omit = 1;
        info->estimatedCost = 1000;
        info->estimatedRows = 1000;
        return SQLITE_OK;
    }
    return SQLITE_CONSTRAINT;
}

int openCursor(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    auto* made = new (std::nothrow) Cursor;
    if (!made)
        return SQLITE_NOMEM;
    *cursor = &made->base;
    return SQLITE_OK;
}

int closeCursor(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* base, int, const char*, int count, sqlite3_value** values) {
    auto* cursor = reinterpret_cast<Cursor*>(base);
    // A value not bound as a pointer of this type also gives null, which eof reads as an empty
    // set.
    cursor->rows = count > 0
                       ? static_cast<const RowSet*>(sqlite3_value_pointer(values[0], rowSetType))
                       : nullptr;
    cursor->at = 0;
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base) {
    ++reinterpret_cast<Cursor*>(base)->at;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* base) {
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    return !cursor->rows || cursor->at >= cursor->rows->rowids.size();
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index) {
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    if (index == 0)
        sqlite3_result_int64(context, cursor->rows->rowids[cursor->at]);
    else
        sqlite3_result_null(context);
    return SQLITE_OK;
}

// The position in the set, not the listed value: for rowids {4, 9} these are 0 and 1.
int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* out) {
    *out = static_cast<sqlite3_int64>(reinterpret_cast<Cursor*>(base)->at);
    return SQLITE_OK;
}

// No xCreate: a table-valued function only, never made with CREATE VIRTUAL TABLE.
sqlite3_module makeModule() {
    sqlite3_module made{};
    made.xConnect = connect;
    made.xBestIndex = bestIndex;
    made.xDisconnect = disconnect;
    made.xDestroy = disconnect;
    made.xOpen = openCursor;
    made.xClose = closeCursor;
    made.xFilter = filter;
    made.xNext = next;
    made.xEof = eof;
    made.xColumn = column;
    made.xRowid = rowid;
    return made;
}

// SQLite keeps this address rather than a copy, so the module must outlast every connection.
const sqlite3_module module = makeModule();

} // namespace

bool registerRowSetTable(sqlite3* db) {
    return sqlite3_create_module(db, "tandle_rows", &module, nullptr) == SQLITE_OK;
}

} // namespace tandle::searchIndex
