/*
 * Queues continuations until the import ends, then runs them in the order they were added.
 */
#include "core/store/ImageImportTask.h"

#include <utility>

namespace tandle {

void ImageImportTask::whenFinished(std::function<void()> then) {
    if (finished_) {
        then();
        return;
    }
    waiting_.push_back(std::move(then));
}

void ImageImportTask::finish() {
    if (finished_)
        return;
    finished_ = true;
    // The loop walks a local list, so a continuation may release this task.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& then : waiting)
        then();
}

} // namespace tandle
