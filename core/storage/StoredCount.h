#pragma once

#include "core/storage/HistorySql.h"
#include "core/storage/PinnedFile.h"
#include "core/storage/QueueMask.h"
#include "core/storage/SQLiteHistoryDatabase.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tandle {

// A count of the history's rows (historySql::countQuery) read on a connection of its own, for a
// background thread: at a large history it takes longer than a key may hold the main thread.
// The rows `mask` names (when given) are left to the store's memory, as on the program's
// connection. Nothing when the file cannot be read, or its path names another file than the pinned
// one.
std::optional<std::int64_t> countStoredApart(const PinnedFile& file, const historySql::Query& query,
                                             const QueueMask* mask);

// The same for the rows of each source application (historySql::sourceCountsQuery): grouping
// them reads every row.
std::optional<std::vector<SourceCount>> sourceCountsStoredApart(const PinnedFile& file,
                                                                const QueueMask* mask);

// Appends the groups a stepped sourceCountsQuery gives (one whose id or name is NULL is
// skipped); false when the file refused a step.
bool readSourceCounts(Statement& statement, std::vector<SourceCount>& counts);

} // namespace tandle
