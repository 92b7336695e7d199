#pragma once

#include "core/support/Uuid.h"

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_set>

namespace tandle::writeOrder {

// What may be written before what, for the history's one writer. Every change is queued in the
// order the user made it, and written in that order except where the rule below lets a later
// change go first:
//
// 1. A change waits for every earlier change of the same rows or tags (a star after the copy it
//    stars, a delete after the edit it deletes).
// 2. A barrier (a clear, a reopening of the file) is judged by the file's state when it runs, so
//    nothing queued after it goes before it, but a reopening does go before a barrier the file
//    refused: what refused it may be what the reopening mends (a history opened read-only). A
//    barrier goes before the changes queued ahead of it: when it was queued it took back those
//    it makes void and named the rows it must spare.
// 3. A change the file refused waits for its retry, and so does every change that waits for it
//    by 1 or 2; changes that do not are written meanwhile (a copy too large for a full disk does
//    not hold back the small copies after it).
// 4. A heavy change (a value of many megabytes, whose write holds the file for a second) goes
//    after the lighter changes queued after it that can be written, so that they are not kept
//    waiting (and lost to a kill) behind it; what depends on it still waits for it.
// 5. The writer's own upkeep (search index slices, checkpoints) runs only when no change can be
//    written.

// What the rule needs to know of one queued change.
struct Entry {
    const std::unordered_set<Uuid>* keys = nullptr; // its rows and tags; null: none
    bool barrier = false;
    bool waiting = false; // refused, its retry not due yet
    bool heavy = false;
    bool reopening = false; // a barrier that opens the file again
};

// The first change in `queue` (oldest first) that may be written now; nothing when every one
// waits (then the upkeep may run).
std::optional<std::size_t> next(std::span<const Entry> queue);

} // namespace tandle::writeOrder
