#include "tandle/shell/QuitSettling.h"

#include "core/store/HistoryStore.h"
#include "tandle/system/ClipboardMonitor.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace tandle {

namespace {

// Time for a change notice already on its way from the X server to be handled.
constexpr int noticeGraceMilliseconds = 150;
constexpr int lookEveryMilliseconds = 10;
// A copy of many files is written a slice of milliseconds at a time and always ends: it is waited
// for past `limit`, which bounds a reading that may never be answered, up to this.
constexpr int recordingLimitMilliseconds = 60'000;

struct Settling {
    ClipboardMonitor& monitor;
    HistoryStore& store;
    std::function<void()> quit;
    std::chrono::milliseconds limit;
    QElapsedTimer elapsed;
};

void waitForWork(const std::shared_ptr<Settling>& settling) {
    const auto elapsed = settling->elapsed.elapsed();
    const bool reading = settling->monitor.isBusy() || settling->store.isImporting();
    const bool recording = settling->store.isRecordingFiles();
    if ((!reading || elapsed >= settling->limit.count()) &&
        (!recording || elapsed >= recordingLimitMilliseconds)) {
        settling->quit();
        return;
    }
    QTimer::singleShot(lookEveryMilliseconds, [settling] { waitForWork(settling); });
}

} // namespace

void settleThenQuit(ClipboardMonitor& monitor, HistoryStore& store, std::function<void()> quit,
                    std::chrono::milliseconds limit) {
    auto settling =
        std::make_shared<Settling>(Settling{monitor, store, std::move(quit), limit, {}});
    settling->elapsed.start();
    QTimer::singleShot(noticeGraceMilliseconds, [settling] {
        settling->monitor.checkPasteboard();
        waitForWork(settling);
    });
}

} // namespace tandle
