#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tandle {

// The part of a freedesktop .desktop file that names an application.
struct DesktopEntry {
    QString id;             // desktop id without ".desktop": "org.gnome.TextEditor", "kde-kate"
    QString name;           // Name, in the user's language when the file has it
    QString startupWMClass; // the WM_CLASS its windows carry, when the file says
    QString path;

    // Reads the [Desktop Entry] group of one file. Nothing when it cannot be read, is no
    // application entry, or is marked Hidden. `locale` as in LC_MESSAGES: "de_AT", "sr@latin".
    static std::optional<DesktopEntry> read(const QString& path, const QString& id,
                                            const QString& locale);
};

// The .desktop files in the "applications" folders of the XDG data folders. The first folder
// holding an id wins, as freedesktop lookup says: the user's own entries shadow the system's.
class DesktopEntries {
public:
    // `dataDirs` in order of precedence, each without the "applications" part.
    explicit DesktopEntries(QStringList dataDirs, QString locale);

    // $XDG_DATA_HOME (default ~/.local/share), then $XDG_DATA_DIRS (default
    // /usr/local/share:/usr/share), with the user's language; read from the environment now.
    static DesktopEntries standard();

    // The entry of a desktop id, given with or without ".desktop".
    std::optional<DesktopEntry> byId(QString id) const;

    // The entry whose windows carry this WM_CLASS: by StartupWMClass first, then by an id equal
    // to the class or instance (ignoring case), then by the last part of a reverse-domain id.
    std::optional<DesktopEntry> forWindowClass(const QString& instance, const QString& cls) const;

private:
    // Every entry, each id once, in order of precedence.
    QList<DesktopEntry> all() const;

    QStringList dataDirs_;
    QString locale_;
};

} // namespace tandle
