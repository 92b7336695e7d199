#pragma once

struct sqlite3;

namespace tandle::searchIndex {

// The table-valued function tandle_rows(rows): the rowids of a RowSet bound as a pointer of type
// rowSetType, in ascending order (none when nothing is bound), as column `value`. Lets a search
// read offered rows it already holds instead of asking the index again.
bool registerRowSetTable(sqlite3* db);

} // namespace tandle::searchIndex
