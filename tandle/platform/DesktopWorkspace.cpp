/*
 * Connects the workspace calls to the desktop: links and folders go to Qt's default handlers,
 * programs are started detached, and files are shown by the file manager over D-Bus. Application
 * lookups go through applications_, whose folders and locale are fixed at construction. The icon
 * theme is instead loaded through icons(), which every use of icons_ after construction has to go
 * through.
 */
#include "tandle/platform/DesktopWorkspace.h"

#include "tandle/platform/WindowIcon.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tandle {

namespace {

// The file manager could not be asked: show the folder with the default handler for folders,
// which never runs or opens a file.
void openFolder(const QString& folder) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

DesktopWorkspace::DesktopWorkspace() : applications_(DesktopEntries::standard()) {}

DesktopWorkspace::DesktopWorkspace(DesktopEntries applications, IconTheme icons)
    : applications_(std::move(applications)), icons_(std::move(icons)) {}

IconTheme& DesktopWorkspace::icons() {
    // Concurrent first callers wait here until the theme is loaded. A theme given to the
    // constructor is kept, and the environment is then not consulted.
    std::call_once(iconsRead_, [this] {
        if (!icons_)
            icons_ = IconTheme::fromEnvironment();
    });
    return *icons_;
}

void DesktopWorkspace::openURL(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

std::optional<LaunchCommand> DesktopWorkspace::terminalApplication() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    if (program.isEmpty())
        return std::nullopt;
    return LaunchCommand{program, {}};
}

std::optional<LaunchCommand> DesktopWorkspace::textEditorApplication() {
    const auto app = applications_.defaultFor(QStringLiteral("text/plain"));
    auto command = app ? app->launchCommand() : std::nullopt;
    // A command exists only if app does, so reading app->terminal after the first test is valid.
    if (!command || !app->terminal)
        return command;
    // A terminal editor runs inside the terminal, still without a shell in between.
    auto terminal = terminalApplication();
    if (!terminal)
        return std::nullopt;
    // An Exec of "vim %F" becomes the terminal program with the arguments "-e" and "vim".
    terminal->arguments << QStringLiteral("-e") << command->program << command->arguments;
    return terminal;
}

bool DesktopWorkspace::launchApplication(const LaunchCommand& command) {
    // Detached, so the program outlives ours; it starts in the home folder instead of inheriting
    // our working directory.
    return QProcess::startDetached(command.program, command.arguments, QDir::homePath());
}

void DesktopWorkspace::selectFile(const QString& path, const QString& rootFolder) {
    // Without a root folder the file itself is selected; with one, only that folder is shown and
    // path goes unused.
    const bool select = rootFolder.isEmpty();
    const QString fallback = select ? QFileInfo(path).absolutePath() : rootFolder;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(fallback);
        return;
    }
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                  QStringLiteral("/org/freedesktop/FileManager1"),
                                                  QStringLiteral("org.freedesktop.FileManager1"),
                                                  select ? QStringLiteral("ShowItems")
                                                         : QStringLiteral("ShowFolders"));
    const QString target = select ? path : rootFolder;
    // Both methods take a list of URIs and a startup id, which is left empty.
    message << QStringList{QUrl::fromLocalFile(target).toString()} << QString();
    // The call is asynchronous, so a slow file manager doesn't block the caller. The watcher has
    // no parent and has to delete itself once the reply or error arrives.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback](QDBusPendingCallWatcher* call) {
                         if (call->isError())
                             openFolder(fallback);
                         call->deleteLater();
                     });
}

QImage DesktopWorkspace::runningApplicationIcon(const QString& bundleID) {
    const auto app = applications_.find(bundleID);
    // An application without an entry is still looked up by its id, with an empty window class.
    return WindowIcon::forApplication(bundleID, app ? app->startupWMClass : QString(),
                                      iconPixelSize);
}

QImage DesktopWorkspace::installedApplicationIcon(const QString& bundleID) {
    // Unlike the running icon, this one needs an entry that names an icon; otherwise the image is
    // null.
    const auto app = applications_.find(bundleID);
    if (!app || app->icon.isEmpty())
        return {};
    return icons().load(app->icon, iconPixelSize);
}

} // namespace tandle
