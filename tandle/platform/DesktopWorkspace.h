#pragma once

#include "tandle/platform/DesktopEntry.h"
#include "tandle/platform/IconTheme.h"
#include "tandle/platform/Workspace.h"

namespace tandle {

// The workspace of a freedesktop session on X11: links through the default handlers, the
// terminal that x-terminal-emulator names, the default text editor of text/plain, the file
// manager over D-Bus (org.freedesktop.FileManager1), icons from windows and the icon theme.
class DesktopWorkspace final : public Workspace {
public:
    DesktopWorkspace();
    DesktopWorkspace(DesktopEntries applications, IconTheme icons);

    void openURL(const QUrl& url) override;
    std::optional<LaunchCommand> terminalApplication() override;
    std::optional<LaunchCommand> textEditorApplication() override;
    void launchApplication(const LaunchCommand& command) override;
    void selectFile(const QString& path, const QString& rootFolder) override;
    QImage runningApplicationIcon(const QString& bundleID) override;
    QImage installedApplicationIcon(const QString& bundleID) override;

    static constexpr int iconPixelSize = 64;

private:
    DesktopEntries applications_;
    IconTheme icons_;
};

} // namespace tandle
