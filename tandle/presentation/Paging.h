#pragma once

#include "core/support/Executor.h"

#include <functional>
#include <memory>

namespace tandle {

// When a list asks its store for older rows: a row that comes into view among the last
// `threshold` shown rows. The comparison is signed, so while fewer rows than that are shown every
// row qualifies. The request runs on the next turn of the main queue, never while the list is
// being laid out; the store collapses overlapping loads itself.
class PagingPolicy {
public:
    PagingPolicy(Executor& executor, std::function<void()> loadOlder, int threshold = 10)
        : executor_(executor), loadOlder_(std::move(loadOlder)), threshold_(threshold) {}

    static bool wantsOlder(int index, int shownCount, int threshold) {
        return index >= shownCount - threshold;
    }

    // Returns whether a load was scheduled.
    bool rowCameIntoView(int index, int shownCount) {
        if (!wantsOlder(index, shownCount, threshold_))
            return false;
        std::weak_ptr<bool> alive = alive_;
        executor_.postMain([this, alive] {
            if (alive.lock())
                loadOlder_();
        });
        return true;
    }

private:
    Executor& executor_;
    std::function<void()> loadOlder_;
    int threshold_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandle
