/*
 * Manages the desktop entry file that starts the program at login. keep writes the file if there
 * is none, and remove deletes it. The file on disk is the only record of whether autostart is on;
 * nothing is cached, so a change from outside is seen at the next call.
 */
#include "widget/WidgetAutostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace tandle::widget {

namespace {

// The Exec value that runs `program` with no arguments, quoted and escaped as desktop entries
// require.
QString execValue(const QString& program) {
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    QString argument = program;
    // A percent sign starts a field code in Exec, so a literal one is doubled.
    argument.replace(u'%', QStringLiteral("%%"));
    const bool quote =
        std::any_of(program.begin(), program.end(), [](QChar c) { return reserved.contains(c); });
    // The path /opt/a$b holds a reserved character and becomes "/opt/a\$b" here; the last step
    // doubles the backslash, so the file reads "/opt/a\\$b". A path without reserved characters
    // stays unquoted.
    if (quote) {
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

} // namespace

WidgetAutostart::WidgetAutostart(QString folder, QString program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

QString WidgetAutostart::standardFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The freedesktop base directory rules ignore a relative path.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString WidgetAutostart::filePath() const {
    return folder_ + u'/' + QString::fromLatin1(fileName);
}

bool WidgetAutostart::exists() const {
    return QFile::exists(filePath());
}

std::optional<QByteArray> WidgetAutostart::entryText(const QString& program) {
    // A line break would end the Exec line and turn the rest of the path into a line of its own,
    // so such a path is refused.
    if (program.isEmpty() || program.contains(u'\n') || program.contains(u'\r'))
        return std::nullopt;
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Tandle Widget\n"
                                  "Comment=A calm and relaxing potted plant for your desktop.\n"
                                  "Icon=tandle\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n");
    text += QStringLiteral("Exec=") + execValue(program) + u'\n';
    return text.toUtf8();
}

bool WidgetAutostart::keep() {
    // An existing file is left as it stands, so changes made to it by hand survive.
    if (exists())
        return true;
    const std::optional<QByteArray> text = entryText(program_);
    if (!text || !QDir().mkpath(folder_))
        return false;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a half-written entry
    // is never seen. An earlier write error makes commit return false, which is why write isn't
    // checked itself.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(*text);
    return file.commit();
}

std::optional<QString> WidgetAutostart::remove() {
    QFile file(filePath());
    // Here an empty result means success, and a missing file counts as one.
    if (!file.exists() || file.remove())
        return std::nullopt;
    return file.errorString();
}

} // namespace tandle::widget
