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

struct Settling {
    ClipboardMonitor& monitor;
    HistoryStore& store;
    std::function<void()> quit;
    std::chrono::milliseconds limit;
    QElapsedTimer elapsed;
};

void waitForWork(const std::shared_ptr<Settling>& settling) {
    const bool busy = settling->monitor.isBusy() || settling->store.isImporting();
    if (!busy || settling->elapsed.elapsed() >= settling->limit.count()) {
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
