#pragma once

#include "core/support/Published.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace tandle {

class ApplicationChooser;
class DesktopEntries;
class RunningApplications;

// What the Privacy page reaches beyond the stored settings, handed over by the shell. Anything
// left empty makes its control do nothing.
struct PrivacyServices {
    // The screenshot folder grant, and the action that asks for it and restarts the intake.
    Published<bool>* screenshotFolderAccess = nullptr;
    std::function<void()> grantScreenshotFolderAccess;
    // Opens the welcome guide, or brings the open one forward.
    std::function<void()> showOnboarding;
    // Opened in the browser; an address that is not valid makes the link do nothing.
    QUrl privacyPolicy;

    // The excluded-applications editor: applications on screen, the chooser of installed ones
    // and the entries it reads, their icons (null when none), and this application's own id.
    std::shared_ptr<RunningApplications> runningApplications;
    std::shared_ptr<ApplicationChooser> applicationChooser;
    std::shared_ptr<const DesktopEntries> desktopEntries;
    std::function<QImage(const QString& id)> applicationIcon;
    QString ownApplicationId;
};

} // namespace tandle
