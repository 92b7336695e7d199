#pragma once

#include "tandle/platform/FolderWatch.h"

#include <memory>

class QSocketNotifier;

namespace tandle {

// FolderWatch on inotify: close-after-write and moved-in events of the folder's own entries,
// read on the main thread when the descriptor becomes readable.
class InotifyFolderWatch final : public FolderWatch {
public:
    InotifyFolderWatch();
    ~InotifyFolderWatch() override;
    InotifyFolderWatch(const InotifyFolderWatch&) = delete;
    InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

    bool start(const QString& folder) override;
    bool isWatching() const override { return watch_ >= 0; }

private:
    void readEvents();

    int fd_ = -1;
    int watch_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace tandle
