#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tandle {

// How to start an application: a program and its arguments, run directly, never by a shell.
struct LaunchCommand {
    QString program;
    QStringList arguments;

    friend bool operator==(const LaunchCommand& a, const LaunchCommand& b) {
        return a.program == b.program && a.arguments == b.arguments;
    }
};

// The desktop around us: opening links, starting the user's applications, showing files in the
// file manager, and the icons of applications. The opening calls run on the main thread; the
// icon lookups are safe on any thread and make no GUI calls.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens a link with the user's default handler for its scheme.
    virtual void openURL(const QUrl& url) = 0;

    // The user's terminal and default text editor; none when the desktop has none.
    virtual std::optional<LaunchCommand> terminalApplication() = 0;
    virtual std::optional<LaunchCommand> textEditorApplication() = 0;
    // Starts the application detached from us, in front; false when it could not be started.
    virtual bool launchApplication(const LaunchCommand& command) = 0;

    // Shows the file manager. With an empty `rootFolder` it selects `path` in its folder;
    // otherwise it shows `rootFolder` (for a path that no longer exists there). Never opens the
    // file itself.
    virtual void selectFile(const QString& path, const QString& rootFolder) = 0;

    // The icon a running application's window carries; null when none runs or it has none.
    virtual QImage runningApplicationIcon(const QString& bundleID) = 0;
    // The icon of the installed application's desktop entry from the icon theme; null when
    // no such application is installed or its icon cannot be found.
    virtual QImage installedApplicationIcon(const QString& bundleID) = 0;
};

} // namespace tandle
