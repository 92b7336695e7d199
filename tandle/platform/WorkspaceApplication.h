#pragma once

#include "tandle/platform/Workspace.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tandle {

// An installed application as its desktop entry describes it.
struct WorkspaceApplication {
    QString id; // the desktop-file id without ".desktop", e.g. "org.gnome.TextEditor"
    QString filePath;
    QString name;
    QString icon; // a theme icon name or an absolute path
    QString exec;
    QString startupWMClass;
    bool terminal = false;

    // The command that starts it with no file: field codes for files dropped, quoting undone.
    // None when the Exec line is missing or malformed.
    std::optional<LaunchCommand> launchCommand() const;
};

// The desktop entries and default applications of the XDG folders. Safe on any thread: it
// only reads files.
class WorkspaceApplications {
public:
    // Folders in order of precedence; each data folder holds "applications/".
    WorkspaceApplications(QStringList dataDirs, QStringList configDirs);
    // The folders the environment names ($XDG_DATA_HOME, $XDG_DATA_DIRS, $XDG_CONFIG_*).
    static WorkspaceApplications fromEnvironment();

    // By desktop-file id, then by id ignoring case, then by StartupWMClass; so a window's
    // application id or its WM_CLASS both find the entry.
    std::optional<WorkspaceApplication> find(const QString& bundleID) const;
    // The default application for a MIME type per the mimeapps.list files.
    std::optional<WorkspaceApplication> defaultFor(const QString& mimeType) const;

    static std::optional<WorkspaceApplication> read(const QString& filePath, const QString& id);
    // Splits an Exec value into arguments per the desktop entry quoting rules.
    static std::optional<QStringList> splitExec(const QString& exec);

private:
    std::optional<WorkspaceApplication> findById(const QString& id) const;

    QStringList dataDirs_;
    QStringList configDirs_;
};

} // namespace tandle
