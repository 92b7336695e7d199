/*
 * Binds each platform interface to its implementation; each call builds a new object that the
 * caller owns, and nothing is cached here.
 */
#include "tandle/platform/PlatformFactory.h"

#include "tandle/platform/ApplicationChooserDialog.h"
#include "tandle/platform/DesktopWorkspace.h"
#include "tandle/platform/FrontmostApplicationX11.h"
#include "tandle/platform/RunningApplicationsX11.h"
#include "tandle/platform/X11Clipboard.h"

namespace tandle {

std::unique_ptr<Clipboard> makeClipboard() {
    return std::make_unique<X11Clipboard>();
}

std::unique_ptr<FrontmostApplication> makeFrontmostApplication() {
    return std::make_unique<FrontmostApplicationX11>();
}

std::unique_ptr<Workspace> makeWorkspace() {
    return std::make_unique<DesktopWorkspace>();
}

// Takes the constructor's defaults, so each instance opens its own connection to $DISPLAY and
// reads the standard desktop entries.
std::unique_ptr<RunningApplications> makeRunningApplications() {
    return std::make_unique<RunningApplicationsX11>();
}

std::unique_ptr<ApplicationChooser> makeApplicationChooser() {
    return std::make_unique<ApplicationChooserDialog>();
}

} // namespace tandle
