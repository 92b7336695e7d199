#include "tandle/shell/QuitSettling.h"

#include "core/store/HistoryStore.h"
#include "tandle/system/ClipboardMonitor.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(settlingLog, "Shell")

constexpr int lookEveryMilliseconds = 10;
// A copy of many files is written a slice of milliseconds at a time and always ends: it is waited
// for past `limit`, which bounds a reading that may never be answered, up to this.
constexpr int recordingLimitMilliseconds = 60'000;

} // namespace

struct QuitSettling::Settling {
    ClipboardMonitor& monitor;
    HistoryStore& store;
    QElapsedTimer elapsed;
    std::size_t told = 0; // files left, as last told
};

QuitSettling::QuitSettling(Hooks hooks, std::chrono::milliseconds limit)
    : hooks_(std::move(hooks)), limit_(limit) {}

QuitSettling::~QuitSettling() = default;

QString QuitSettling::savingText(std::size_t files) {
    return files == 1 ? QStringLiteral("Saving 1 copied file before quitting…")
                      : QStringLiteral("Saving %1 copied files before quitting…").arg(files);
}

void QuitSettling::request(const QString& how, ClipboardMonitor* monitor, HistoryStore* store) {
    if (quitCalled_) {
        hooks_.quit(); // the event loop is ending already
        return;
    }
    if (settling_) {
        qCWarning(settlingLog).noquote()
            << QStringLiteral("%1 while the quit waits: quitting at once; %2 copied files are not "
                              "saved yet")
                   .arg(how)
                   .arg(settling_->store.filesToRecord());
        finish();
        return;
    }
    if (!monitor || !store) {
        qCWarning(settlingLog).noquote() << QStringLiteral("%1: quitting").arg(how);
        quitCalled_ = true;
        hooks_.quit();
        return;
    }
    settling_ = std::make_shared<Settling>(Settling{*monitor, *store, {}, 0});
    settling_->elapsed.start();
    // A copy made just before the request may not have been announced yet: the monitor asks
    // the window system rather than waiting a moment for the notice, which a busy machine delays.
    settling_->monitor.lookOnceMore();
    // The wait is said only when there is a copy to wait for.
    const bool waits = monitor->isBusy() || store->isImporting() || store->isRecordingFiles();
    qCWarning(settlingLog).noquote()
        << (waits ? QStringLiteral("%1: quitting once the copy under way is saved")
                  : QStringLiteral("%1: quitting"))
               .arg(how);
    look();
}

void QuitSettling::look() {
    const auto elapsed = settling_->elapsed.elapsed();
    // A change counted while nothing was read (between two readings, or heard during the wait)
    // is read now: the quit would otherwise end with it unread and unsaid.
    if (!settling_->monitor.isBusy())
        settling_->monitor.checkPasteboard();
    const bool reading = settling_->monitor.isBusy() || settling_->store.isImporting();
    const bool recording = settling_->store.isRecordingFiles();
    if ((!reading || elapsed >= limit_.count()) &&
        (!recording || elapsed >= recordingLimitMilliseconds)) {
        finish();
        return;
    }
    const std::size_t left = recording ? settling_->store.filesToRecord() : 0;
    if (left != settling_->told && hooks_.saving) {
        settling_->told = left;
        hooks_.saving(left);
    }
    QTimer::singleShot(lookEveryMilliseconds, [this, settling = std::weak_ptr(settling_)] {
        if (!settling.expired())
            look();
    });
}

void QuitSettling::finish() {
    const bool told = settling_ && settling_->told > 0;
    // A copy still being read is lost with the process: the next start says so.
    if (settling_ && settling_->monitor.isBusy()) {
        qCWarning(settlingLog).noquote()
            << QStringLiteral("Quitting before the copy under way is read: it is not saved");
        settling_->store.noteCopyNotRead();
    }
    settling_.reset();
    if (told && hooks_.saving)
        hooks_.saving(0);
    quitCalled_ = true;
    hooks_.quit();
}

} // namespace tandle
