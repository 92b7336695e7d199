/*
 * Leaves out of a read the rows the mask covers, in two ways. Clears become plain SQL conditions,
 * while queued ids are looked up in the mask's set by an SQL function that gets the mask as a
 * bound pointer.
 */
#include "core/storage/QueueMask.h"

#include <sqlite3.h>

namespace tandle::queueMask {

namespace {

void unqueued(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* mask = static_cast<const QueueMask*>(sqlite3_value_pointer(values[0], pointerType));
    const auto* id = sqlite3_value_text(values[1]);
    // Without a mask or an id the row is kept.
    if (!mask || !id) {
        sqlite3_result_int(context, 1);
        return;
    }
    const std::string key(reinterpret_cast<const char*>(id),
                          static_cast<std::size_t>(sqlite3_value_bytes(values[1])));
    sqlite3_result_int(context, mask->rows.contains(key) ? 0 : 1);
}

} // namespace

bool registerFunctions(sqlite3* db) {
    return sqlite3_create_function_v2(db, "tandle_unqueued", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                      nullptr, unqueued, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int addCondition(const QueueMask& mask, const std::string& prefix,
                 std::vector<std::string>& conditions, std::vector<Binding>& bindings) {
    for (const auto& clear : mask.clears) {
        switch (clear.kind) {
        case ClearSelection::Kind::everything:
            // A constant false: the file gives no rows at all.
            conditions.emplace_back("0");
            break;
        case ClearSelection::Kind::unprotected:
            if (clear.olderThan) {
                conditions.push_back("NOT (" + prefix + "is_favorite = 0 AND " + prefix +
                                     "folder_id IS NULL AND " + prefix + "created_at < ?)");
                bindings.emplace_back(*clear.olderThan);
            } else {
                conditions.push_back("NOT (" + prefix + "is_favorite = 0 AND " + prefix +
                                     "folder_id IS NULL)");
            }
            break;
        case ClearSelection::Kind::source:
            // IS also compares NULL as a value; with = a row without a source would make the NOT
            // yield NULL and drop out.
            conditions.push_back("NOT (" + prefix + "source_bundle_id IS ?)");
            bindings.emplace_back(textOrNull(clear.sourceBundleID));
            break;
        }
    }
    if (mask.rows.empty())
        return 0;
    conditions.push_back("tandle_unqueued(?, " + prefix + "id)");
    // Holds the pointer's place, which is the last binding so far: after two earlier bindings and
    // one dated clear it is position 4. The conditions must therefore keep their order in the
    // statement.
    bindings.emplace_back(nullptr);
    return static_cast<int>(bindings.size());
}

} // namespace tandle::queueMask
