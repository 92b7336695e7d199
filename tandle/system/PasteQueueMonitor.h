#pragma once

#include "core/support/Executor.h"
#include "tandle/platform/KeyWatcher.h"
#include "tandle/system/RepeatingTimer.h"

#include <QString>

#include <functional>
#include <memory>

namespace tandle {

class AccessibilityAccess;
class AccessibilityTrust;

// While a paste stack runs, notices every Ctrl+V the user types in any application and, 0.06 s
// later, asks for the stack to advance; the paste itself goes through untouched. Without trust
// it polls every 0.4 s until trust comes or the stack ends. Main thread only.
class PasteQueueMonitor {
public:
    enum class State { idle, waitingForTrust, listening };
    static constexpr double advanceDelay = 0.06;
    static constexpr double pollInterval = 0.4;

    // `access` is the published trust answer that the permission poll brings up to date.
    PasteQueueMonitor(KeyWatcher& watcher, AccessibilityTrust& trust, Executor& executor,
                      AccessibilityAccess& access);
    ~PasteQueueMonitor();
    PasteQueueMonitor(const PasteQueueMonitor&) = delete;
    PasteQueueMonitor& operator=(const PasteQueueMonitor&) = delete;

    // Set once by the owner: whether the stack has a next item, the stack's advance, the toast.
    std::function<bool()> stackIsActive;
    std::function<void()> advance;
    std::function<void(const QString& message, double seconds)> showToast;

    // True when listening (also when it already was); false when waiting for trust.
    bool start();
    void stop();
    void startPermissionPolling();
    void handleKeyDown(const KeyDown& key);

    State state() const;
    bool isMonitoring() const { return isMonitoring_; }

private:
    void advanceAfterPaste();

    KeyWatcher& watcher_;
    AccessibilityTrust& trust_;
    Executor& executor_;
    AccessibilityAccess& access_;
    RepeatingTimer permissionPoll_;
    bool isMonitoring_ = false;
    bool isAdvancing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandle
