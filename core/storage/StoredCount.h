#pragma once

#include "core/storage/HistorySql.h"
#include "core/storage/PinnedFile.h"
#include "core/storage/QueueMask.h"

#include <cstdint>
#include <optional>

namespace tandle {

// A count of the history's rows (historySql::countQuery) read on a connection of its own, for a
// background thread: at a large history it takes longer than a key may hold the main thread.
// The rows `mask` names (when given) are left to the store's memory, as on the program's
// connection. Nothing when the file cannot be read, or its path names another file than the pinned
// one.
std::optional<std::int64_t> countStoredApart(const PinnedFile& file, const historySql::Query& query,
                                             const QueueMask* mask);

} // namespace tandle
