/*
 * Holds each lent statement in lent_, so that the raw handle it returns outlives the call.
 */
#include "core/storage/BorrowedStatements.h"

namespace tandle {

sqlite3_stmt* BorrowedStatements::prepare(const std::string& sql) {
    Statement lent = cache_->prepare(db_, sql);
    if (!lent)
        return nullptr;
    sqlite3_stmt* statement = lent.handle();
    lent_.push_back(std::move(lent));
    return statement;
}

} // namespace tandle
