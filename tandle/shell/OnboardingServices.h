#pragma once

#include "core/support/Published.h"

#include <functional>

class QWidget;

namespace tandle {

// The screenshot-folder grant as onboarding uses it (ScreenshotFolderAccess plugs in here).
class OnboardingScreenshotFolder {
public:
    virtual ~OnboardingScreenshotFolder() = default;
    // True while a stored folder resolves; the permission card follows it.
    virtual Published<bool>& hasAccess() = 0;
    virtual void restoreBookmark() = 0;
    // Runs the folder chooser; whether access holds afterwards.
    virtual bool chooseFolder() = 0;
};

// What onboarding asks of the screenshot importer once a folder is granted (ScreenshotWatcher).
class OnboardingScreenshotWatcher {
public:
    virtual ~OnboardingScreenshotWatcher() = default;
    virtual void startFolderWatch() = 0;
    virtual void scanFolder(bool initial) = 0;
    virtual bool isReady() const = 0;
    virtual void setReady(bool ready) = 0;
    virtual void ingestNewQueryResults() = 0;
};

// The rest of the application as onboarding sees it, plugged in by whoever builds the
// controller. The window controller requires `hidePanels`, `screenshotFolder` and
// `screenshotWatcher` (checked when it is made); `makeShortcutRecorder` is optional: without it
// the shortcut is shown but not recordable.
struct OnboardingServices {
    // Hides every presentation panel without giving focus back (AppDelegate::hidePanels(false)).
    std::function<void()> hidePanels;
    OnboardingScreenshotFolder* screenshotFolder = nullptr;
    OnboardingScreenshotWatcher* screenshotWatcher = nullptr;
    // Builds the summon-shortcut recorder (ShortcutRecorderView) inside `parent`.
    std::function<QWidget*(QWidget* parent)> makeShortcutRecorder;
};

} // namespace tandle
