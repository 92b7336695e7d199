/*
 * Parses .desktop files and resolves ids, window classes, file paths and MIME types to the
 * applications they describe. Lookups end in DesktopEntry::read(), which takes its pairs from
 * readGroup() and rejects what isn't a visible application. DesktopEntries holds only folder lists
 * and a locale; it keeps no cache, so each lookup reads the disk again and sees the files as they
 * are then. An Exec value is decoded in three stages whose order matters: string escapes in
 * readGroup(), quoting in splitExec(), field codes in launchCommand().
 */
#include "tandle/platform/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPair>
#include <QSet>

namespace tandle {

namespace {

// The escapes a .desktop string value may hold.
QString unescape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        if (next == 's')
            out += ' ';
        else if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == 'r')
            out += '\r';
        else
            out += next; // "\\" and "\;" stand for the character itself
    }
    return out;
}

// The key/value pairs of one group of a desktop-entry style file (.desktop, mimeapps.list), the
// string escapes undone. The first value of a key repeated by mistake counts.
QHash<QString, QString> readGroup(const QString& path, const QString& group) {
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QString header = u'[' + group + u']';
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other header ends the group, so the Name and Exec of a "[Desktop Action new]"
            // section don't mix with the main ones.
            inGroup = line == header;
            continue;
        }
        // Splits at the first "=" only: "Exec=env A=b app" gives the key "Exec" and the value "env
        // A=b app". Lines without "=" or with nothing before it are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (!inGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!values.contains(key))
            values.insert(key, unescape(line.mid(eq + 1).trimmed()));
    }
    return values;
}

// Locale keys to try, most specific first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER,
// lang.
QStringList localeKeys(const QString& locale) {
    // For "sr_RS.UTF-8@latin" the modifier is "@latin" and the rest "sr_RS", giving sr_RS@latin,
    // sr_RS, sr@latin, sr. "de_AT.UTF-8" gives de_AT, de.
    QString rest = locale.section('.', 0, 0); // drop an encoding such as ".UTF-8"
    QString modifier;
    if (const qsizetype at = locale.indexOf('@'); at >= 0) {
        modifier = locale.mid(at);
        rest = locale.left(at).section('.', 0, 0);
    }
    const QString lang = rest.section('_', 0, 0);
    const bool hasCountry = rest.contains('_');
    QStringList keys;
    if (hasCountry && !modifier.isEmpty())
        keys << rest + modifier;
    if (hasCountry)
        keys << rest;
    if (!modifier.isEmpty())
        keys << lang + modifier;
    if (!lang.isEmpty())
        keys << lang;
    return keys;
}

// Turns "kde/kate.desktop" into "kde-kate". The suffix is cut by length without a check, so
// callers pass only paths that end in ".desktop".
QString idFromRelativePath(QString relative) {
    relative.chop(int(qstrlen(".desktop")));
    return relative.replace('/', '-');
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& id,
                                               const QString& locale) {
    const QHash<QString, QString> values = readGroup(path, QStringLiteral("Desktop Entry"));
    DesktopEntry entry;
    entry.name = values.value(QStringLiteral("Name"));
    // The plain Name is required even when a translated one exists; the translation below only
    // replaces it.
    if (values.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        values.value(QStringLiteral("Hidden")) == QLatin1String("true") || entry.name.isEmpty())
        return std::nullopt;
    for (const QString& key : localeKeys(locale)) {
        if (const auto it = values.constFind("Name[" + key + ']'); it != values.constEnd()) {
            entry.name = *it;
            break;
        }
    }
    entry.id = id;
    entry.path = path;
    entry.startupWMClass = values.value(QStringLiteral("StartupWMClass"));
    entry.icon = values.value(QStringLiteral("Icon"));
    entry.exec = values.value(QStringLiteral("Exec"));
    entry.terminal = values.value(QStringLiteral("Terminal")) == QLatin1String("true");
    return entry;
}

QHash<QString, QString> DesktopEntry::readGroup(const QString& path, const QString& group) {
    // The qualification matters: a bare readGroup here would name this member itself and recurse
    // without end.
    return tandle::readGroup(path, group);
}

// Quotes may open in the middle of an argument, as in ab"c d", which yields the single argument
// "abc d". The value must already have its string escapes undone: the file's "\\$" arrives here as
// "\$" and, inside quotes, becomes "$".
std::optional<QStringList> DesktopEntry::splitExec(const QString& exec) {
    QStringList args;
    QString current;
    bool inQuotes = false;
    // Tells an empty quoted argument from no argument: a "" b gives three arguments, while a run
    // of spaces adds none.
    bool hasArg = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                // Inside quotes a backslash escapes only the quote, backtick, dollar sign and
                // backslash; before other characters it stays in the argument.
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            hasArg = true;
        } else if (c == u' ' || c == u'\t') {
            if (hasArg)
                args.append(current);
            current.clear();
            hasArg = false;
        } else {
            current += c;
            hasArg = true;
        }
    }
    // A quote left open makes the whole value malformed, so no partial command is returned.
    if (inQuotes)
        return std::nullopt;
    if (hasArg)
        args.append(current);
    return args;
}

std::optional<LaunchCommand> DesktopEntry::launchCommand() const {
    const auto split = splitExec(exec);
    if (!split || split->isEmpty())
        return std::nullopt;
    QStringList args;
    for (const QString& arg : *split) {
        // The one code that can become two arguments, so it is handled only when it stands alone;
        // with no icon it adds nothing.
        if (arg == QStringLiteral("%i")) {
            if (!icon.isEmpty())
                args << QStringLiteral("--icon") << icon;
            continue;
        }
        // We start the application without files, so the file codes vanish.
        static const QStringList dropped{"%f", "%F", "%u", "%U", "%d",
                                         "%D", "%n", "%N", "%v", "%m"};
        if (dropped.contains(arg))
            continue;
        QString out;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            // A "%" at the end of an argument has no code after it and is copied literally.
            if (arg[i] != u'%' || i + 1 == arg.size()) {
                out += arg[i];
                continue;
            }
            // Consuming the code together with its "%" keeps "%%c" from expanding twice: it gives
            // "%c", not the name. Codes not handled below disappear from the argument.
            const QChar code = arg[++i];
            if (code == u'%')
                out += u'%';
            else if (code == u'c')
                out += name;
            else if (code == u'k')
                out += path;
        }
        args.append(out);
    }
    if (args.isEmpty() || args.first().isEmpty())
        return std::nullopt;
    // Braces evaluate their items left to right, so the program is taken off the list before the
    // rest is passed on as arguments. Parentheses would not promise that order.
    return LaunchCommand{args.takeFirst(), args};
}

DesktopEntries::DesktopEntries(QStringList dataDirs, QString locale, QStringList configDirs)
    : dataDirs_(std::move(dataDirs)), locale_(std::move(locale)),
      configDirs_(std::move(configDirs)) {}

DesktopEntries DesktopEntries::standard() {
    const auto folders = [](const char* homeVariable, const QString& homeDefault,
                            const char* dirsVariable, const QString& dirsDefault) {
        // An empty variable counts as unset here and below.
        QString home = qEnvironmentVariable(homeVariable);
        if (home.isEmpty())
            home = QDir::homePath() + homeDefault;
        QString dirs = qEnvironmentVariable(dirsVariable);
        if (dirs.isEmpty())
            dirs = dirsDefault;
        // The home folder goes first so that its entries win. Empty parts are skipped, since an
        // empty folder name would turn into "/applications" at the root.
        return QStringList{home} + dirs.split(':', Qt::SkipEmptyParts);
    };
    // LC_ALL overrides LC_MESSAGES, as in POSIX; the system locale is used when both are empty.
    QString locale = qEnvironmentVariable("LC_ALL");
    if (locale.isEmpty())
        locale = qEnvironmentVariable("LC_MESSAGES");
    if (locale.isEmpty())
        locale = QLocale::system().name();
    return DesktopEntries(
        folders("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share"),
        locale, folders("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg"));
}

std::optional<DesktopEntry> DesktopEntries::byId(QString id) const {
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(int(qstrlen(".desktop")));
    // An id is a name, not a path: with a "/" the file name built below could point outside the
    // applications folder.
    if (id.isEmpty() || id.contains('/'))
        return std::nullopt;
    for (const QString& dir : dataDirs_) {
        // The common case: a file named after the id, straight in the folder.
        const QString direct = dir + "/applications/" + id + ".desktop";
        // An existing file settles the lookup even when read() rejects it, so a Hidden entry in
        // the user's folder hides the system's entry of the same id.
        if (QFile::exists(direct))
            return DesktopEntry::read(direct, id, locale_);
    }
    // Ids of files in subfolders join the folder names with "-".
    for (const DesktopEntry& entry : all())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

QStringList DesktopEntries::applicationFolders() const {
    QStringList folders;
    // Cleaning the path removes doubled and trailing slashes, which the prefix comparison in
    // fromFile() depends on.
    for (const QString& dir : dataDirs_)
        folders << QDir::cleanPath(dir + "/applications");
    return folders;
}

std::optional<DesktopEntry> DesktopEntries::fromFile(const QString& path) const {
    const QFileInfo file(path);
    if (!file.fileName().endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    // As given first (a linked entry keeps the id of its place), then with links resolved.
    const QString paths[] = {QDir::cleanPath(file.absoluteFilePath()), file.canonicalFilePath()};
    for (const QString& folder : applicationFolders()) {
        const QString roots[] = {folder, QFileInfo(folder).canonicalFilePath()};
        for (int i = 0; i < 2; ++i) {
            // Each form of the path is compared with the same form of the folder. A folder that
            // doesn't exist has an empty canonical path, and without the check its prefix would be
            // "/", which matches every absolute path. The added "/" keeps "applications-old" from
            // counting as "applications".
            if (!roots[i].isEmpty() && paths[i].startsWith(roots[i] + '/'))
                return DesktopEntry::read(
                    path, idFromRelativePath(QDir(roots[i]).relativeFilePath(paths[i])), locale_);
        }
    }
    return DesktopEntry::read(path, idFromRelativePath(file.fileName()), locale_);
}

QList<DesktopEntry> DesktopEntries::all() const {
    QList<DesktopEntry> entries;
    QSet<QString> seen;
    for (const QString& dir : dataDirs_) {
        const QDir applications(dir + "/applications");
        QDirIterator it(applications.path(), {"*.desktop"}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString id = idFromRelativePath(applications.relativeFilePath(path));
            // Folders are walked in order of precedence, so the first file with an id hides the
            // later ones.
            if (seen.contains(id))
                continue;
            seen.insert(id); // a hidden entry still shadows the ones after it
            if (auto entry = DesktopEntry::read(path, id, locale_))
                entries << *entry;
        }
    }
    return entries;
}

std::optional<DesktopEntry> DesktopEntries::forWindowClass(const QString& instance,
                                                           const QString& cls) const {
    if (instance.isEmpty() && cls.isEmpty())
        return std::nullopt;
    const QList<DesktopEntry> entries = all();
    const auto equal = [](const QString& a, const QString& b) {
        // Entries without a StartupWMClass hold an empty string, which would otherwise match a
        // window whose class or instance is empty.
        return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
    };
    // Three full passes rather than one, so that a weaker match early in the list can't beat a
    // stronger one further on.
    for (const DesktopEntry& e : entries)
        if (equal(e.startupWMClass, cls) || equal(e.startupWMClass, instance))
            return e;
    for (const DesktopEntry& e : entries)
        if (equal(e.id, cls) || equal(e.id, instance))
            return e;
    for (const DesktopEntry& e : entries) {
        // Lets "org.gnome.TextEditor" match the class "texteditor". Ids without a dot were already
        // compared whole in the pass above.
        const QString last = e.id.section('.', -1);
        if (e.id.contains('.') && (equal(last, cls) || equal(last, instance)))
            return e;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntries::find(const QString& applicationId) const {
    // byId() refuses such ids too, but without this check they would go on to the window class
    // search.
    if (applicationId.contains('/'))
        return std::nullopt;
    if (auto entry = byId(applicationId))
        return entry;
    return forWindowClass(applicationId, applicationId);
}

std::optional<DesktopEntry> DesktopEntries::defaultFor(const QString& mimeType) const {
    // Where the choice may be written, most personal first; the cache lists installed handlers.
    QList<QPair<QString, QString>> sources;
    const QString defaults = QStringLiteral("Default Applications");
    for (const QString& dir : configDirs_)
        sources.append({dir + "/mimeapps.list", defaults});
    for (const QString& dir : dataDirs_) {
        sources.append({dir + "/applications/mimeapps.list", defaults});
        sources.append({dir + "/applications/defaults.list", defaults});
    }
    for (const QString& dir : dataDirs_)
        sources.append({dir + "/applications/mimeinfo.cache", QStringLiteral("MIME Cache")});
    // For "a.desktop;b.desktop;" the ids are tried in order. One that isn't installed or is hidden
    // falls through to the next id and then to the next source, so a stale choice doesn't end the
    // search.
    for (const auto& [file, group] : sources) {
        const QString list = readGroup(file, group).value(mimeType);
        for (const QString& id : list.split(';', Qt::SkipEmptyParts))
            if (auto entry = byId(id.trimmed()))
                return entry;
    }
    return std::nullopt;
}

} // namespace tandle
