/*
 * Looks up desktop entries and default handlers by reading the files anew on each call, so a
 * lookup sees the folders as they are at that moment. Parsing goes through readGroup, and read
 * turns one parsed group into an entry. The order of the data folders decides which file wins when
 * an id occurs twice. defaultFor resolves handler ids through findById, which is also the first
 * step of find. launchCommand splits the stored Exec text first and expands field codes
 * afterwards, so an expanded value is never split again.
 */
#include "tandle/platform/WorkspaceApplication.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTextStream>

namespace tandle {

namespace {

// The key/value pairs of one group of a desktop-entry style file, escapes in values undone.
QHash<QString, QString> readGroup(const QString& filePath, const QString& group) {
    QHash<QString, QString> values;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Scanning goes on past the group's end, so a second group with the same header is
            // merged into the first.
            inGroup = line == u'[' + group + u']';
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // An '=' at position 0 would mean an empty key, so such a line is skipped like one without
        // any '=' (-1).
        if (!inGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first of duplicate keys stays. "Name[de]" is a key of its own, so "Name" yields the
        // untranslated text.
        if (values.contains(key))
            continue;
        QString value;
        // Trimming comes before the escapes are undone, so a space written as \s at either end
        // survives.
        const QString raw = line.mid(eq + 1).trimmed();
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash that ends the value has nothing to escape and is kept.
            if (raw[i] != u'\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar next = raw[++i];
            // Any other escaped character stands for itself. For Exec this is the first of two
            // passes: "a\\"b" in the file becomes "a\"b" here, and splitExec then makes a"b of it.
            value += next == u's'   ? QChar(u' ')
                     : next == u'n' ? QChar(u'\n')
                     : next == u't' ? QChar(u'\t')
                     : next == u'r' ? QChar(u'\r')
                                    : next;
        }
        values.insert(key, value);
    }
    return values;
}

// A variable that is set but empty counts as unset.
QString envOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// Every desktop entry under the data folders by id; an id found first wins.
QList<QPair<QString, QString>> allEntryFiles(const QStringList& dataDirs) {
    QList<QPair<QString, QString>> files;
    QSet<QString> seen;
    for (const QString& dir : dataDirs) {
        const QString root = dir + QStringLiteral("/applications");
        QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = QDir(root).relativeFilePath(path);
            // "kde/foo.desktop" loses its 8-character suffix, then the slash turns into '-',
            // giving "kde-foo".
            id.chop(int(sizeof(".desktop") - 1));
            id.replace(u'/', u'-');
            if (!seen.contains(id)) {
                seen.insert(id);
                files.append({id, path});
            }
        }
    }
    return files;
}

} // namespace

// Quotes may open in the middle of an argument and join what touches them: a "b c"d "" gives the
// three arguments a, b cd and an empty one.
std::optional<QStringList> WorkspaceApplications::splitExec(const QString& exec) {
    QStringList args;
    QString current;
    bool inQuotes = false;
    bool hasArg = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                // Only these four characters can be escaped, and only inside quotes; elsewhere the
                // backslash is an ordinary character.
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            // Set at the quote itself, so that "" counts as an argument although it adds no text.
            // Runs of blanks leave it false and add none.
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
    // A quote left open makes the whole value malformed, rather than yielding a partial list.
    if (inQuotes)
        return std::nullopt;
    if (hasArg)
        args.append(current);
    return args;
}

std::optional<LaunchCommand> WorkspaceApplication::launchCommand() const {
    const auto split = WorkspaceApplications::splitExec(exec);
    if (!split || split->isEmpty())
        return std::nullopt;
    QStringList args;
    for (const QString& arg : *split) {
        if (arg == QStringLiteral("%i")) {
            // This code becomes two arguments, or none when the entry has no icon.
            if (!icon.isEmpty())
                args << QStringLiteral("--icon") << icon;
            continue;
        }
        // We start the application without files, so the file codes vanish.
        static const QStringList dropped{"%f", "%F", "%u", "%U", "%d",
                                         "%D", "%n", "%N", "%v", "%m"};
        // Only an argument that is nothing but the code is removed. In "--file=%u" the loop below
        // drops the code and keeps "--file=".
        if (dropped.contains(arg))
            continue;
        QString out;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] != u'%' || i + 1 == arg.size()) {
                out += arg[i];
                continue;
            }
            // "%%" gives one percent sign, and a code without a branch here vanishes together with
            // its '%'. A name with spaces stays within this one argument.
            const QChar code = arg[++i];
            if (code == u'%')
                out += u'%';
            else if (code == u'c')
                out += name;
            else if (code == u'k')
                out += filePath;
        }
        args.append(out);
    }
    // The list can be empty by now, as when Exec was just "%f"; an empty first argument names no
    // program.
    if (args.isEmpty() || args.first().isEmpty())
        return std::nullopt;
    // The braces evaluate left to right, so the program is taken off before the rest is passed as
    // its arguments.
    return LaunchCommand{args.takeFirst(), args};
}

WorkspaceApplications::WorkspaceApplications(QStringList dataDirs, QStringList configDirs)
    : dataDirs_(std::move(dataDirs)), configDirs_(std::move(configDirs)) {}

// The user's own folder goes first in both lists, which lets a personal entry or choice override a
// system one.
WorkspaceApplications WorkspaceApplications::fromEnvironment() {
    const QString home = QDir::homePath();
    QStringList data{envOr("XDG_DATA_HOME", home + QStringLiteral("/.local/share"))};
    data += envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                .split(u':', Qt::SkipEmptyParts);
    QStringList config{envOr("XDG_CONFIG_HOME", home + QStringLiteral("/.config"))};
    config += envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(u':', Qt::SkipEmptyParts);
    return WorkspaceApplications(data, config);
}

std::optional<WorkspaceApplication> WorkspaceApplications::read(const QString& filePath,
                                                                const QString& id) {
    const auto values = readGroup(filePath, QStringLiteral("Desktop Entry"));
    // An unreadable file and one without the group both arrive here as empty values. A missing
    // Type is taken as Application.
    if (values.isEmpty() || values.value(QStringLiteral("Hidden")) == QStringLiteral("true") ||
        values.value(QStringLiteral("Type"), QStringLiteral("Application")) !=
            QStringLiteral("Application"))
        return std::nullopt;
    WorkspaceApplication app;
    app.id = id;
    app.filePath = filePath;
    app.name = values.value(QStringLiteral("Name"));
    app.icon = values.value(QStringLiteral("Icon"));
    app.exec = values.value(QStringLiteral("Exec"));
    app.startupWMClass = values.value(QStringLiteral("StartupWMClass"));
    app.terminal = values.value(QStringLiteral("Terminal")) == QStringLiteral("true");
    return app;
}

std::optional<WorkspaceApplication> WorkspaceApplications::findById(const QString& id) const {
    for (const QString& dir : dataDirs_) {
        const QString path =
            dir + QStringLiteral("/applications/") + id + QStringLiteral(".desktop");
        // The first existing file decides, even when read rejects it: a Hidden entry in the user's
        // folder thus masks a system entry with the same id.
        if (QFile::exists(path))
            return read(path, id);
    }
    // Entries in subfolders have ids joined with '-' ("kde-foo" is kde/foo.desktop).
    for (const auto& [entryId, path] : allEntryFiles(dataDirs_))
        if (entryId == id)
            return read(path, entryId);
    return std::nullopt;
}

std::optional<WorkspaceApplication> WorkspaceApplications::find(const QString& bundleID) const {
    // Ids carry '-' in place of '/', so a slash cannot match one, and findById would build a path
    // from it.
    if (bundleID.isEmpty() || bundleID.contains(u'/'))
        return std::nullopt;
    if (auto app = findById(bundleID))
        return app;
    const auto files = allEntryFiles(dataDirs_);
    // The first match ends the search even if read rejects it, so a hidden entry is not replaced
    // by a later match.
    for (const auto& [id, path] : files)
        if (id.compare(bundleID, Qt::CaseInsensitive) == 0)
            return read(path, id);
    // This step comes last as it may have to open and parse every entry file. Rejected entries are
    // passed over here.
    for (const auto& [id, path] : files) {
        auto app = read(path, id);
        if (app && !app->startupWMClass.isEmpty() &&
            app->startupWMClass.compare(bundleID, Qt::CaseInsensitive) == 0)
            return app;
    }
    return std::nullopt;
}

std::optional<WorkspaceApplication>
WorkspaceApplications::defaultFor(const QString& mimeType) const {
    // Where the choice may be written, most personal first; the cache lists installed handlers.
    QList<QPair<QString, QString>> sources;
    for (const QString& dir : configDirs_)
        sources.append(
            {dir + QStringLiteral("/mimeapps.list"), QStringLiteral("Default Applications")});
    for (const QString& dir : dataDirs_) {
        const QString apps = dir + QStringLiteral("/applications/");
        sources.append(
            {apps + QStringLiteral("mimeapps.list"), QStringLiteral("Default Applications")});
        sources.append(
            {apps + QStringLiteral("defaults.list"), QStringLiteral("Default Applications")});
    }
    for (const QString& dir : dataDirs_)
        sources.append(
            {dir + QStringLiteral("/applications/mimeinfo.cache"), QStringLiteral("MIME Cache")});
    // A missing file yields an empty list, so the search moves on to the next source.
    for (const auto& [file, group] : sources) {
        const QString list = readGroup(file, group).value(mimeType);
        for (QString id : list.split(u';', Qt::SkipEmptyParts)) {
            id = id.trimmed();
            if (id.endsWith(QStringLiteral(".desktop")))
                id.chop(8);
            // Ids whose entry is absent or rejected are skipped: "a.desktop;b.desktop" gives b
            // when a is not installed.
            if (auto app = findById(id))
                return app;
        }
    }
    return std::nullopt;
}

} // namespace tandle
