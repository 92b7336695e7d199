#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace tandle {

// The handle of one background image import. Imports run one after another in the order they
// were started: each waits for the handle of the one before it. Main thread only.
class ImageImportTask {
public:
    bool isFinished() const { return finished_; }
    // Runs `then` once the import has ended, at once when it already has.
    void whenFinished(std::function<void()> then);
    // Ends the import and runs every waiting continuation; later calls do nothing.
    void finish();

private:
    bool finished_ = false;
    std::vector<std::function<void()>> waiting_;
};

using ImageImportHandle = std::shared_ptr<ImageImportTask>;

} // namespace tandle
