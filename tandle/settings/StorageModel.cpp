/*
 * Measures the history's storage and carries out the clean-up actions of the Storage page. A
 * refresh takes the counts, waits for the store's pending writes, scans the folder in the
 * background and publishes the result back on the main thread. The flags for this live in a shared
 * Scans object that callbacks hold on to, so they can outlast the model. Both clear actions ask
 * first, then change the store, refresh and show a toast.
 */
#include "tandle/settings/StorageModel.h"

#include "core/model/ItemCategory.h"
#include "core/model/ItemKind.h"
#include "core/storage/StorageScan.h"
#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/settings/StorageTexts.h"

namespace tandle {

// Shared with the background scans and the delayed refresh, which may finish after the window
// (and so the model) is gone: they then find `model` empty. Touched on the main thread only.
struct StorageModel::Scans {
    // Set by the constructor and emptied by the destructor; a callback must check it before it
    // uses the model.
    StorageModel* model = nullptr;
    bool running = false;
    // One flag is enough for any number of requests: three made during a scan lead to a single
    // further scan.
    bool again = false;
    bool gathering = false;
};

StorageModel::StorageModel(StorageServices services, UserDefaults& defaults)
    : services_(std::move(services)), defaults_(defaults), scans_(std::make_shared<Scans>()) {
    scans_->model = this;
}

// Work already under way is not cancelled; it finds the pointer empty and drops its result.
StorageModel::~StorageModel() {
    scans_->model = nullptr;
}

void StorageModel::refreshStorageBreakdown() {
    if (scans_->running) {
        scans_->again = true;
        return;
    }
    HistoryStore& store = services_.store;
    const std::int64_t entryCount = store.totalCount();
    const std::int64_t textCount = store.countWhole(ItemKind::text, ItemCategory::all);
    const auto tagCount = std::int64_t(store.folders.get().size());
    // Set before the wait for the writes, so a request made during that wait is also folded into
    // `again` and does not start a second scan.
    scans_->running = true;
    // The files are measured once the changes made so far are in them (a clear's image files
    // go with their rows).
    store.whenWritten([this, scans = scans_, entryCount, textCount, tagCount] {
        if (scans->model)
            scanFolder(entryCount, textCount, tagCount);
    });
}

void StorageModel::scanFolder(std::int64_t entryCount, std::int64_t textCount,
                              std::int64_t tagCount) {
    // The background task takes the folder and counts by value and never touches the model or the
    // store. It does hold the executor by reference, so the executor must outlive the task.
    HistoryStore& store = services_.store;
    services_.executor.runInBackground(
        TaskPriority::userInitiated,
        [scans = scans_, &executor = services_.executor, folder = store.rootDirectory(), entryCount,
         textCount, tagCount] {
            StorageBreakdown result = scanStorageFolder(folder, entryCount, textCount, tagCount);
            executor.postMain([scans, result] {
                // Cleared before the result is published and before the repeat; otherwise
                // refreshStorageBreakdown() would only set `again` and no scan would start.
                scans->running = false;
                StorageModel* model = scans->model;
                if (!model)
                    return;
                model->breakdown.set(result);
                if (scans->again) {
                    scans->again = false;
                    model->refreshStorageBreakdown();
                }
            });
        });
}

// True from the request on, so it includes the wait for the store's writes.
bool StorageModel::isScanning() const {
    return scans_->running;
}

void StorageModel::setWatchingStore(bool watching) {
    // Dropping the old connections first means that a second call with true does not make each
    // change count twice.
    watching_.clear();
    if (!watching)
        return;
    auto published = [this](auto&&...) { storePublished(); };
    watching_.push_back(services_.store.items.changed.connect(published));
    watching_.push_back(services_.store.folders.changed.connect(published));
}

// The first publication opens a fixed window that later ones do not extend. Changes at 0, 0.1 and
// 0.2 seconds give one refresh at 0.25; one at 0.3 opens a new window. A refresh already waiting
// still runs after watching stops.
void StorageModel::storePublished() {
    if (scans_->gathering)
        return;
    scans_->gathering = true;
    services_.executor.postMainAfter(gatherSeconds, [scans = scans_] {
        scans->gathering = false;
        if (scans->model)
            scans->model->refreshStorageBreakdown();
    });
}

QString StorageModel::autoCleanupInterval() const {
    return defaults_.string(QString::fromLatin1(defaults::autoCleanupInterval),
                            QString::fromLatin1(defaults::autoCleanupIntervalDefault));
}

void StorageModel::setAutoCleanupInterval(const QString& rawValue) {
    defaults_.set(QString::fromLatin1(defaults::autoCleanupInterval), rawValue);
    // The choice is stored first, so a clean-up that reads the setting finds the new value. The
    // callback is optional, and calling an empty std::function would throw.
    if (services_.performAutoCleanup)
        services_.performAutoCleanup();
}

bool StorageModel::canClearRegularHistory() const {
    return services_.store.unprotectedCount() > 0;
}

Alert StorageModel::clearRegularAlert(std::int64_t count) {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = QStringLiteral("Clear History Except Starred & Tagged?");
    alert.informativeText = storage_texts::clearRegularInformativeText(count);
    // Return answers "Cancel"; the destructive button has no key of its own.
    alert.buttons = {{QStringLiteral("Clear Regular History"), true, false},
                     {QStringLiteral("Cancel"), false, true}};
    return alert;
}

Alert StorageModel::clearAllAlert() {
    Alert alert;
    alert.style = Alert::Style::critical;
    alert.message = QStringLiteral("Clear All Clipboard History & Data?");
    alert.informativeText = QStringLiteral(
        "Are you sure you want to permanently clear all clipboard history, including starred "
        "(favorite) and tagged items, cached images, and snippets? This action cannot be undone.");
    // Return stays on the first button, as alerts have it.
    alert.buttons = {{QStringLiteral("Clear All Data"), true, true},
                     {QStringLiteral("Cancel"), false, false}};
    return alert;
}

void StorageModel::confirmClearRegularHistory() {
    const std::int64_t count = services_.store.unprotectedCount();
    if (count < 1)
        return;
    // Button 0 is the destructive one in both alerts, so their button order must not change
    // without this test.
    if (services_.dialogs.run(clearRegularAlert(count)).button != 0)
        return;
    // The toast reports the number actually removed, which can differ from the count in the alert
    // if the history changed while it was open.
    const std::int64_t removed = services_.store.clearUnprotected();
    refreshStorageBreakdown();
    if (services_.showToast)
        services_.showToast(storage_texts::clearedRegularToast(removed), clearedRegularSeconds);
}

// Unlike the regular clear, this asks even when there is nothing to remove.
void StorageModel::confirmClearAllHistory() {
    if (services_.dialogs.run(clearAllAlert()).button != 0)
        return;
    services_.store.clearAll();
    refreshStorageBreakdown();
    if (services_.showToast)
        services_.showToast(QString::fromLatin1(clearedAllToast), clearedAllSeconds);
}

} // namespace tandle
