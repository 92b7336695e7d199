#pragma once

#include "tandle/platform/DesktopEntry.h"
#include "tandle/platform/IconTheme.h"
#include "tandle/platform/Workspace.h"

#include <mutex>
#include <optional>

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
    bool launchApplication(const LaunchCommand& command) override;
    void selectFile(const QString& path, const QString& rootFolder) override;
    QImage runningApplicationIcon(const QString& bundleID) override;
    QImage installedApplicationIcon(const QString& bundleID) override;

    static constexpr int iconPixelSize = 64;

private:
    IconTheme& icons();

    DesktopEntries applications_;
    // The session's theme is read on the first icon asked for, not when the program starts;
    // icons are asked for from several threads.
    std::optional<IconTheme> icons_;
    std::once_flag iconsRead_;
};

} // namespace tandle
