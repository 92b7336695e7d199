#pragma once

#include "tandle/shell/OnboardingServices.h"

namespace tandle {

class ScreenshotFolderAccess;
class ScreenshotWatcher;

// The application's screenshot-folder grant as onboarding's folder card uses it.
class OnboardingFolderAccess final : public OnboardingScreenshotFolder {
public:
    explicit OnboardingFolderAccess(ScreenshotFolderAccess& access) : access_(access) {}
    Published<bool>& hasAccess() override;
    void restoreBookmark() override;
    bool chooseFolder() override;

private:
    ScreenshotFolderAccess& access_;
};

// The application's screenshot importer as onboarding starts it once a folder is granted.
class OnboardingWatcherAccess final : public OnboardingScreenshotWatcher {
public:
    explicit OnboardingWatcherAccess(ScreenshotWatcher& watcher) : watcher_(watcher) {}
    void startFolderWatch() override;
    void scanFolder(bool initial) override;
    bool isReady() const override;
    void setReady(bool ready) override;
    // The folder watch reports new files by itself: there are no query results to collect.
    void ingestNewQueryResults() override {}

private:
    ScreenshotWatcher& watcher_;
};

} // namespace tandle
