#pragma once

#include "core/storage/ClearSelection.h"
#include "core/storage/Statement.h"

#include <string>
#include <unordered_set>
#include <vector>

struct sqlite3;

namespace tandle {

// What a read of the history file leaves to the store's memory while changes wait for the
// writer: the rows with queued changes (the store answers for them as they will be) and the rows
// that clears on their way take (gone for the views already). Empty: the file answers for all.
struct QueueMask {
    std::unordered_set<std::string> rows; // ids, as stored (upper-case canonical text)
    std::vector<ClearSelection> clears;

    bool empty() const { return rows.empty() && clears.empty(); }
};

namespace queueMask {

// The pointer type under which a QueueMask is bound for tandle_unqueued.
inline constexpr const char* pointerType = "tandle_queue_mask";

// Registers tandle_unqueued(mask, id): 1 when the row with this id is not among the mask's
// queued rows (or no mask is bound). Needed on every connection that reads pages or counts.
bool registerFunctions(sqlite3* db);

// The condition that keeps the rows the file answers for, on the items table aliased by
// `prefix` ("i." or ""), appended to `conditions` with its bindings appended to `bindings`; the
// mask's pointer goes at the returned position (1-based; 0 when the mask needs none).
int addCondition(const QueueMask& mask, const std::string& prefix,
                 std::vector<std::string>& conditions, std::vector<Binding>& bindings);

} // namespace queueMask
} // namespace tandle
