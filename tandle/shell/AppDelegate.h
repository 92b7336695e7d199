#pragma once

#include "tandle/shell/AppDelegateServices.h"
#include "tandle/shell/MenuBarIcon.h"
#include "tandle/shell/StatusItemTitle.h"
#include "tandle/system/RepeatingTimer.h"

#include <QList>
#include <QMetaObject>

#include <memory>
#include <optional>

class QWidget;

namespace tandle {

class Executor;
class PasteStack;
class StatusItem;
class UserDefaults;

// The application's delegate: wires the long-lived objects to the interface at start-up, keeps
// the status item, and runs the housekeeping (vanished files, clean-up by age). Panel showing
// and placing live with the panel presenter; this class decides when they hide on focus loss.
// One instance per process, main thread only. Its members are defined in AppDelegate*.cpp.
class AppDelegate {
public:
    static constexpr double autoCleanupIntervalSeconds = 900;
    static constexpr double onboardingDelaySeconds = 0.2;
    static constexpr double missingFileToastSeconds = 2.5;

    AppDelegate(AppDelegateServices services, UserDefaults& defaults, Executor& executor);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The delegate of this process; reading it before one exists is a programming error.
    static AppDelegate& shared();

    // Lifecycle (AppDelegateStartup.cpp).
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void applicationDidResignActive() { handleResignActive(); }
    void applicationWillTerminate();
    void windowDidResignKey(QWidget* window);
    void windowDidMove();

    void startMissingFilePrune();
    void performAutoCleanup();
    void showOnboardingIfNeeded();
    void pasteStackDidChange();
    // The one set of rules for hiding the panels when the user goes elsewhere: the application
    // lost the focus, a click landed in another application, or a panel stopped being key.
    void handleResignActive();
    void handleOutsideClick();
    // The toast after a prune that removed `count` items; empty for none.
    static QString missingFilesMessage(std::size_t count);

    // The status item (AppDelegateStatusItem.cpp).
    void setupStatusItem();
    MenuBarImage menuBarIconImage() const;
    void refreshMenuBarIcon();
    void startIconPulse();
    void stopIconPulse();
    void updateStackBadge();
    void updateStatusTitle();

    StatusItem* statusItem() const { return statusItem_.get(); }
    const PasteboardPreview& pasteboardPreview() const { return pasteboardPreview_; }
    bool isPulsing() const { return pulseTimer_.isRunning(); }
    bool isAutoCleanupScheduled() const { return autoCleanupTimer_.isRunning(); }

private:
    bool keepsPanelsOnApplicationFocusLoss() const;
    bool keepsPanelsOnFocusLoss(QWidget* resigned) const;
    bool sidePanelIsPinnedUp() const;
    // Wraps a handler so that it does nothing once this delegate is gone.
    std::function<void()> weakly(std::function<void(AppDelegate&)> handler);

    AppDelegateServices services_;
    PasteStack* pasteStack_ = nullptr; // the environment's, from the first start-up step
    UserDefaults& defaults_;
    Executor& executor_;
    std::unique_ptr<StatusItem> statusItem_;
    RepeatingTimer autoCleanupTimer_;
    PasteboardPreview pasteboardPreview_;
    QList<QImage> pulseFrames_;
    // The still icon a pulse ends on, made once per style like the frames.
    std::optional<MenuBarImage> stillIcon_;
    RepeatingTimer pulseTimer_;
    QMetaObject::Connection sidePanelEdgeObserver_;
    QMetaObject::Connection memoryResignObserver_;
    std::shared_ptr<AppDelegate*> self_;
};

} // namespace tandle
