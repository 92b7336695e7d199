#pragma once

#include "core/storage/Statement.h"

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tandle {

// The statements of one operation driven through SQLite's own calls: lent by the connection's
// cache, which keeps them prepared for its life, or, without one, prepared for the operation
// alone. Each is reset and its bindings cleared when this goes (those prepared here finalized).
class BorrowedStatements {
public:
    BorrowedStatements(sqlite3* db, StatementCache* cache)
        : db_(db), cache_(cache ? cache : &own_) {}
    BorrowedStatements(const BorrowedStatements&) = delete;
    BorrowedStatements& operator=(const BorrowedStatements&) = delete;

    // Null when SQLite refuses the text. The same text twice gives the same statement.
    sqlite3_stmt* prepare(const std::string& sql);

private:
    sqlite3* db_;
    // Declared before lent_: its statements are reset before it finalizes them.
    StatementCache own_;
    StatementCache* cache_;
    std::vector<Statement> lent_;
};

} // namespace tandle
