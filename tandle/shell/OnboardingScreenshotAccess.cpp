/*
 * Forwards onboarding's folder and watcher interfaces to the application's own screenshot objects,
 * which are held by reference and must outlive these adapters.
 */
#include "tandle/shell/OnboardingScreenshotAccess.h"

#include "tandle/system/ScreenshotFolderAccess.h"
#include "tandle/system/ScreenshotWatcher.h"

namespace tandle {

// Hands out the application's own published value, not a copy, so subscribers see its later
// changes.
Published<bool>& OnboardingFolderAccess::hasAccess() {
    return access_.hasAccess;
}

void OnboardingFolderAccess::restoreBookmark() {
    access_.restoreBookmark();
}

bool OnboardingFolderAccess::chooseFolder() {
    return access_.chooseFolder();
}

void OnboardingWatcherAccess::startFolderWatch() {
    watcher_.startFolderWatch();
}

void OnboardingWatcherAccess::scanFolder(bool initial) {
    watcher_.scanFolder(initial);
}

bool OnboardingWatcherAccess::isReady() const {
    return watcher_.ready();
}

void OnboardingWatcherAccess::setReady(bool ready) {
    watcher_.setReady(ready);
}

} // namespace tandle
