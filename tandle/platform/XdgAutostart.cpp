/*
 * Writes, reads back and removes the desktop entry that starts the program at login.
 * registerItem() builds the text through entryText() and execValue() and replaces the file;
 * status() judges by the file alone, so changes made by the user or the desktop show up at the
 * next call.
 */
#include "tandle/platform/XdgAutostart.h"

#include "tandle/platform/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace tandle {

namespace {

// Characters that make an Exec argument need quotes.
bool needsQuotes(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    // An empty argument has to be written as a pair of quotes, or it would vanish from the
    // command.
    return argument.isEmpty();
}

} // namespace

XdgAutostart::XdgAutostart(QString folder, QString program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

std::unique_ptr<XdgAutostart> XdgAutostart::standard() {
    return std::make_unique<XdgAutostart>(standardFolder(),
                                          QCoreApplication::applicationFilePath());
}

QString XdgAutostart::standardFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The freedesktop base directory rules ignore a relative path.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString XdgAutostart::filePath() const {
    return folder_ + u'/' + QString::fromLatin1(fileName);
}

// Three layers, in this order: percent signs are doubled because they start field codes, the
// argument is quoted with its special characters escaped, and then each backslash is doubled for
// the file. The path /opt/my $app becomes "/opt/my \$app" and ends up as "/opt/my \\$app".
QString XdgAutostart::execValue(const QString& program) {
    QString argument = program;
    argument.replace(u'%', QStringLiteral("%%"));
    if (needsQuotes(program)) {
        QString quoted;
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        argument = u'"' + quoted + u'"';
    }
    // The file's own string escape comes on top of the quoting.
    return argument.replace(u'\\', QStringLiteral("\\\\"));
}

std::optional<QByteArray> XdgAutostart::entryText(const QString& program) {
    // A line break would end the Exec line early and make the rest of the path a line of its own.
    if (program.isEmpty() || program.contains(u'\n') || program.contains(u'\r'))
        return std::nullopt;
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Tandle\n"
                                  "Comment=Keep what you copy and paste it again\n"
                                  "Icon=tandle\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n");
    text += QStringLiteral("Exec=") + execValue(program) + u'\n';
    return text.toUtf8();
}

LoginItemStatus XdgAutostart::status() const {
    const QString path = filePath();
    if (!QFile::exists(path))
        return LoginItemStatus::notRegistered;
    const QHash<QString, QString> entry =
        DesktopEntry::readGroup(path, QStringLiteral("Desktop Entry"));
    // A file that exists but names no command starts nothing, and is told apart from an absent
    // one.
    if (entry.value(QStringLiteral("Exec")).trimmed().isEmpty())
        return LoginItemStatus::notFound;
    // Hidden=true stands for a deleted entry; desktops switch an entry off this way.
    if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true") ||
        entry.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

// The whole entry is written afresh, so a Hidden=true left by the desktop goes and the item is
// enabled again.
bool XdgAutostart::registerItem() {
    const std::optional<QByteArray> text = entryText(program_);
    if (!text || !QDir().mkpath(folder_))
        return false;
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false and leaves the old file in place.
    file.write(*text);
    return file.commit();
}

bool XdgAutostart::unregisterItem() {
    QFile file(filePath());
    // A file already absent counts as success, so a second call does no harm.
    return !file.exists() || file.remove();
}

QUrl XdgAutostart::settingsPage() const {
    return QUrl::fromLocalFile(folder_);
}

} // namespace tandle
