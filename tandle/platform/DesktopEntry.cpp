#include "tandle/platform/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QSet>

namespace tandle {

namespace {

// The escapes a .desktop string value may hold.
QString unescape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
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

// Locale keys to try, most specific first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER,
// lang.
QStringList localeKeys(const QString& locale) {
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

QString idFromRelativePath(QString relative) {
    relative.chop(int(qstrlen(".desktop")));
    return relative.replace('/', '-');
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& id,
                                               const QString& locale) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString type, name, hidden, wmClass;
    QHash<QString, QString> localisedNames;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inMainGroup || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescape(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Name"))
            name = value;
        else if (key == QLatin1String("Hidden"))
            hidden = value;
        else if (key == QLatin1String("StartupWMClass"))
            wmClass = value;
        else if (key.startsWith(QLatin1String("Name[")) && key.endsWith(']'))
            localisedNames.insert(key.mid(5, key.size() - 6), value);
    }
    if (type != QLatin1String("Application") || hidden == QLatin1String("true") || name.isEmpty())
        return std::nullopt;
    for (const QString& key : localeKeys(locale)) {
        if (const auto it = localisedNames.constFind(key); it != localisedNames.constEnd()) {
            name = *it;
            break;
        }
    }
    return DesktopEntry{id, name, wmClass, path};
}

DesktopEntries::DesktopEntries(QStringList dataDirs, QString locale)
    : dataDirs_(std::move(dataDirs)), locale_(std::move(locale)) {}

DesktopEntries DesktopEntries::standard() {
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + "/.local/share";
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = "/usr/local/share:/usr/share";
    QStringList all{home};
    all += dirs.split(':', Qt::SkipEmptyParts);
    QString locale = qEnvironmentVariable("LC_ALL");
    if (locale.isEmpty())
        locale = qEnvironmentVariable("LC_MESSAGES");
    if (locale.isEmpty())
        locale = QLocale::system().name();
    return DesktopEntries(all, locale);
}

std::optional<DesktopEntry> DesktopEntries::byId(QString id) const {
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(int(qstrlen(".desktop")));
    if (id.isEmpty() || id.contains('/'))
        return std::nullopt;
    for (const QString& dir : dataDirs_) {
        // The common case: a file named after the id, straight in the folder.
        const QString direct = dir + "/applications/" + id + ".desktop";
        if (QFile::exists(direct))
            return DesktopEntry::read(direct, id, locale_);
    }
    // Ids of files in subfolders join the folder names with "-".
    for (const DesktopEntry& entry : all())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

QList<DesktopEntry> DesktopEntries::all() const {
    QList<DesktopEntry> entries;
    QSet<QString> seen;
    for (const QString& dir : dataDirs_) {
        const QDir applications(dir + "/applications");
        QDirIterator it(applications.path(), {"*.desktop"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString id = idFromRelativePath(applications.relativeFilePath(path));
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
        return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
    };
    for (const DesktopEntry& e : entries)
        if (!e.startupWMClass.isEmpty() &&
            (e.startupWMClass == cls || e.startupWMClass == instance))
            return e;
    for (const DesktopEntry& e : entries)
        if (equal(e.id, cls) || equal(e.id, instance))
            return e;
    for (const DesktopEntry& e : entries) {
        const QString last = e.id.section('.', -1);
        if (e.id.contains('.') && (equal(last, cls) || equal(last, instance)))
            return e;
    }
    return std::nullopt;
}

} // namespace tandle
