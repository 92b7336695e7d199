#pragma once

#include "tandle/shell/OnboardingServices.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace tandle {

class AccessibilityAccess;
class HotkeyCenter;
class OnboardingFlow;
class OnboardingView;
class UserDefaults;

// Owns the onboarding window: shows it (making it when none is open), marks onboarding done when
// it closes, and lets it go. The application delegate reads `window()` to keep the panels'
// focus rules while it is open. Main thread only.
class OnboardingWindowController {
public:
    OnboardingWindowController(UserDefaults& defaults, AccessibilityAccess& accessibility,
                               HotkeyCenter* hotkey, OnboardingServices services);
    // Ending the process with the window open does not count as finishing onboarding.
    ~OnboardingWindowController();
    OnboardingWindowController(const OnboardingWindowController&) = delete;
    OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;

    // Hides the panels, then brings the open window forward or makes a new one; either way the
    // flow starts at its first page with fresh permission states.
    void show();
    QWidget* window() const { return window_.data(); }
    OnboardingView* view() const;
    OnboardingFlow* flow() const { return flow_.get(); }

    // The application became active: both permissions are asked again.
    void applicationDidBecomeActive();

private:
    void makeWindow();
    void complete();
    void windowWillClose();
    void releaseClosed();

    UserDefaults& defaults_;
    AccessibilityAccess& accessibility_;
    HotkeyCenter* hotkey_;
    OnboardingServices services_;
    QPointer<QWidget> window_;
    std::unique_ptr<OnboardingFlow> flow_;
    // Closed windows and their flows, let go once the close has unwound.
    struct Closed {
        QPointer<QWidget> window;
        std::unique_ptr<OnboardingFlow> flow;
    };
    std::vector<Closed> closed_;
    QObject context_; // scopes the application-state connection
};

} // namespace tandle
