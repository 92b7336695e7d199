#pragma once

#include "core/storage/StorageBreakdown.h"
#include "core/support/Published.h"
#include "core/support/Signal.h"
#include "tandle/presentation/Dialogs.h"
#include "tandle/settings/StorageServices.h"

#include <QString>

#include <memory>

namespace tandle {

class UserDefaults;

// The Storage page's view state and actions for one settings window.
//
// The overview: the store's counts are read on the main thread, the folder is measured on a
// background thread and the result lands in `breakdown` on the main thread. One scan runs at a
// time; a request made meanwhile runs once more when it ends, so the latest request always has
// the last word. While the page watches the store, its publications are gathered for
// `gatherSeconds` into one refresh, so a burst of changes costs one scan.
class StorageModel {
public:
    static constexpr double gatherSeconds = 0.25;
    static constexpr double clearedRegularSeconds = 2.5;
    static constexpr double clearedAllSeconds = 2.0;
    static constexpr const char* clearedAllToast = "All history and data cleared";

    StorageModel(StorageServices services, UserDefaults& defaults);
    ~StorageModel();
    StorageModel(const StorageModel&) = delete;
    StorageModel& operator=(const StorageModel&) = delete;

    // All zero until the first refresh completes.
    Published<StorageBreakdown> breakdown;

    HistoryStore& store() const { return services_.store; }
    UserDefaults& defaults() const { return defaults_; }

    // Starts a measurement now.
    void refreshStorageBreakdown();
    // Follow the store's publications (while the page is on screen) or stop following them.
    void setWatchingStore(bool watching);
    bool isScanning() const;

    // The stored interval text, unknown values included; choosing stores it and runs the
    // automatic clean-up at once.
    QString autoCleanupInterval() const;
    void setAutoCleanupInterval(const QString& rawValue);

    // Whether anything is neither starred nor tagged (one counting query).
    bool canClearRegularHistory() const;
    void confirmClearRegularHistory();
    void confirmClearAllHistory();

    static Alert clearRegularAlert(std::int64_t count);
    static Alert clearAllAlert();

private:
    // Measures the folder on a background thread with the counts taken when it was asked.
    void scanFolder(std::int64_t entryCount, std::int64_t textCount, std::int64_t tagCount);
    struct Scans;

    void storePublished();

    StorageServices services_;
    UserDefaults& defaults_;
    std::shared_ptr<Scans> scans_;
    std::vector<Connection> watching_;
};

} // namespace tandle
