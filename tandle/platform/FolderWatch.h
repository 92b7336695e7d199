#pragma once

#include <QString>

#include <functional>

namespace tandle {

// Watches one folder for files that were finished in it: closed after writing, or moved in
// whole. Events arrive on the main thread. Starting again with another folder moves the watch
// there; a failed start leaves the earlier folder watched.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;

    // False when the folder cannot be watched (missing, not a folder, out of watches).
    virtual bool start(const QString& folder) = 0;
    virtual bool isWatching() const = 0;

    // A file of the folder (its name, not its path) is complete.
    std::function<void(const QString& fileName)> onFileCompleted;
    // The system dropped events: whatever happened meanwhile has to be found by listing.
    std::function<void()> onEventsLost;
};

} // namespace tandle
