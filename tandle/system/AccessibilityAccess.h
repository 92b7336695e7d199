#pragma once

#include "core/support/Executor.h"
#include "core/support/Published.h"
#include "tandle/system/RepeatingTimer.h"

#include <QObject>
#include <QString>

namespace tandle {

class AccessibilityTrust;

// Keeps one published answer to "may this process watch and type keys in other applications?"
// for onboarding, the settings window and the paste-queue monitor. While the answer is no, it
// asks again every half second and whenever the application becomes active. Main thread only.
class AccessibilityAccess {
public:
    static constexpr double pollInterval = 0.5;

    AccessibilityAccess(AccessibilityTrust& trust, Executor& executor);
    ~AccessibilityAccess();
    AccessibilityAccess(const AccessibilityAccess&) = delete;
    AccessibilityAccess& operator=(const AccessibilityAccess&) = delete;

    // Views may set it; every check overwrites it.
    Published<bool> isGranted{false};

    // Checks again; publishes only a changed answer and stops the poll once trusted.
    void refresh();
    // Checks and publishes the answer even when unchanged; when untrusted, polls and, without a
    // prompt, opens the settings page. There is no system prompt here, whatever `prompt` says.
    void requestAccess(bool prompt);
    void startPolling();
    // The desktop has no permission page: this explains what is missing instead.
    void openAccessibilitySettings();
    void applicationDidBecomeActive();

    bool isPolling() const { return pollTimer_.isRunning(); }
    static QString settingsExplanation();

private:
    AccessibilityTrust& trust_;
    RepeatingTimer pollTimer_;
    QObject context_; // scopes the application-state connection to this object
};

} // namespace tandle
