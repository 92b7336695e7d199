#pragma once

#include "tandle/platform/Workspace.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandle {

// An installed application as its freedesktop .desktop file describes it.
struct DesktopEntry {
    QString id;             // desktop id without ".desktop": "org.gnome.TextEditor", "kde-kate"
    QString name;           // Name, in the user's language when the file has it
    QString startupWMClass; // the WM_CLASS its windows carry, when the file says
    QString path;
    QString icon; // a theme icon name or an absolute path
    QString exec;
    bool terminal = false;

    // Reads the [Desktop Entry] group of one file. Nothing when it cannot be read, is no
    // application entry, or is marked Hidden. `locale` as in LC_MESSAGES: "de_AT", "sr@latin".
    static std::optional<DesktopEntry> read(const QString& path, const QString& id,
                                            const QString& locale);

    // The command that starts it with no file: field codes for files dropped, quoting undone.
    // None when the Exec line is missing or malformed.
    std::optional<LaunchCommand> launchCommand() const;
    // Splits an Exec value into arguments per the desktop entry quoting rules.
    static std::optional<QStringList> splitExec(const QString& exec);
    // The key/value pairs of one group of a desktop-entry style file, string escapes undone;
    // empty when the file cannot be read or has no such group.
    static QHash<QString, QString> readGroup(const QString& path, const QString& group);
};

// The .desktop files in the "applications" folders of the XDG data folders, and the default
// applications of the mimeapps.list files. The first folder holding an id wins, as freedesktop
// lookup says: the user's own entries shadow the system's. Safe on any thread: it only reads
// files.
class DesktopEntries {
public:
    // `dataDirs` in order of precedence, each without the "applications" part; `configDirs`
    // (holding mimeapps.list) likewise.
    DesktopEntries(QStringList dataDirs, QString locale, QStringList configDirs = {});

    // $XDG_DATA_HOME (default ~/.local/share), then $XDG_DATA_DIRS (default
    // /usr/local/share:/usr/share), $XDG_CONFIG_HOME and $XDG_CONFIG_DIRS likewise, with the
    // user's language; read from the environment now.
    static DesktopEntries standard();

    // The entry of a desktop id, given with or without ".desktop".
    std::optional<DesktopEntry> byId(QString id) const;

    // The entry whose windows carry this WM_CLASS: by StartupWMClass first, then by an id equal
    // to the class or instance, then by the last part of a reverse-domain id; all ignoring case.
    std::optional<DesktopEntry> forWindowClass(const QString& instance, const QString& cls) const;

    // The entry of an application id as the frontmost application reports it: the desktop id
    // itself, else the entry whose windows carry the id as their class.
    std::optional<DesktopEntry> find(const QString& applicationId) const;

    // The default application for a MIME type per the mimeapps.list files, else the MIME cache.
    std::optional<DesktopEntry> defaultFor(const QString& mimeType) const;

    // The "applications" folders, in order of precedence.
    QStringList applicationFolders() const;
    // The entry of one file with its desktop id: the path inside an applications folder with
    // "/" as "-", or the file's own name when it lies elsewhere.
    std::optional<DesktopEntry> fromFile(const QString& path) const;

private:
    // Every entry, each id once, in order of precedence.
    QList<DesktopEntry> all() const;

    QStringList dataDirs_;
    QString locale_;
    QStringList configDirs_;
};

} // namespace tandle
