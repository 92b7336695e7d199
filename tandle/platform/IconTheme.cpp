/*
 * Resolves an icon name and a pixel size to a file by reading the themes' index.theme files, and
 * decodes that file into a QImage. Construction settles the order of themes once; a lookup then
 * walks that order, takes the nearest size folder within a theme, and falls back to the pixmap
 * folders. Loading starts with the same lookup. Only the folder lists and the theme order are
 * kept, so every themed search reads the indexes from disk again.
 */
#include "tandle/platform/IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>

#include <limits>

namespace tandle {

namespace {

// The order is a preference: within one folder a PNG wins over an SVG of the same name, and an SVG
// over an XPM.
const QStringList extensions{QStringLiteral(".png"), QStringLiteral(".svg"),
                             QStringLiteral(".xpm")};

QString firstIndexFile(const QStringList& baseDirs, const QString& theme) {
    for (const QString& base : baseDirs) {
        const QString index = base + u'/' + theme + QStringLiteral("/index.theme");
        if (QFileInfo::exists(index))
            return index;
    }
    return {};
}

// The user's theme as GTK's settings name it; hicolor when none is set.
QString configuredThemeName() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    for (const char* version : {"gtk-4.0", "gtk-3.0"}) {
        QSettings settings(config + u'/' + QLatin1String(version) + QStringLiteral("/settings.ini"),
                           QSettings::IniFormat);
        const QString name =
            settings.value(QStringLiteral("Settings/gtk-icon-theme-name")).toString();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("hicolor");
}

} // namespace

// The base folder is the outer loop, so an XPM in an earlier base beats a PNG in a later one. All
// bases are tried, not just the one whose index.theme was read, since a theme may be spread over
// several.
QString IconTheme::findFile(const QString& subdir, const QString& iconName) const {
    for (const QString& base : baseDirs_)
        for (const QString& ext : extensions)
            if (const QString file = base + u'/' + subdir + u'/' + iconName + ext;
                QFileInfo::exists(file))
                return file;
    return {};
}

IconTheme::IconTheme(QStringList baseDirs, QStringList pixmapDirs, QString themeName)
    : baseDirs_(std::move(baseDirs)), pixmapDirs_(std::move(pixmapDirs)) {
    QStringList pending{themeName};
    // Walks the inheritance breadth-first: if A inherits B and C, and B inherits D, the chain is
    // A, B, C, D. Skipping names already present ends cycles, and the walk stops at 16 themes.
    while (!pending.isEmpty() && chain_.size() < 16) {
        const QString theme = pending.takeFirst().trimmed();
        if (theme.isEmpty() || chain_.contains(theme))
            continue;
        chain_.append(theme);
        const QString index = firstIndexFile(baseDirs_, theme);
        // A theme without an index stays in the chain but brings in no parents.
        if (index.isEmpty())
            continue;
        QSettings settings(index, QSettings::IniFormat);
        pending += settings.value(QStringLiteral("Icon Theme/Inherits")).toStringList();
    }
    // A parent may name hicolor early; removing and appending it keeps it last and present exactly
    // once.
    chain_.removeAll(QStringLiteral("hicolor"));
    chain_.append(QStringLiteral("hicolor"));
}

IconTheme IconTheme::fromEnvironment() {
    QStringList dataDirs{qEnvironmentVariable("XDG_DATA_HOME")};
    if (dataDirs.first().isEmpty())
        dataDirs.first() = QDir::homePath() + QStringLiteral("/.local/share");
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    dataDirs += (system.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : system)
                    .split(u':', Qt::SkipEmptyParts);
    // Personal folders go before the system ones, because the searches stop at the first base that
    // has the file.
    QStringList bases{QDir::homePath() + QStringLiteral("/.icons")};
    QStringList pixmaps;
    for (const QString& dir : dataDirs) {
        bases.append(dir + QStringLiteral("/icons"));
        pixmaps.append(dir + QStringLiteral("/pixmaps"));
    }
    return IconTheme(bases, pixmaps, configuredThemeName());
}

QString IconTheme::lookupInTheme(const QString& theme, const QString& iconName, int size) const {
    const QString index = firstIndexFile(baseDirs_, theme);
    if (index.isEmpty())
        return {};
    QSettings settings(index, QSettings::IniFormat);
    const QStringList dirs =
        settings.value(QStringLiteral("Icon Theme/Directories")).toStringList() +
        settings.value(QStringLiteral("Icon Theme/ScaledDirectories")).toStringList();
    QString best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QString& dir : dirs) {
        settings.beginGroup(dir);
        const int dirSize = settings.value(QStringLiteral("Size")).toInt();
        const int scale = settings.value(QStringLiteral("Scale"), 1).toInt();
        const QString type =
            settings.value(QStringLiteral("Type"), QStringLiteral("Threshold")).toString();
        const int minSize = settings.value(QStringLiteral("MinSize"), dirSize).toInt();
        const int maxSize = settings.value(QStringLiteral("MaxSize"), dirSize).toInt();
        const int threshold = settings.value(QStringLiteral("Threshold"), 2).toInt();
        settings.endGroup();
        // The range of pixel sizes this folder serves. Size 24 at Scale 2 with the default
        // threshold of 2 gives 44 to 52, so a request for 64 is at distance 12. A type other than
        // Scalable or Threshold keeps the single value 48.
        int low = dirSize * scale, high = dirSize * scale;
        if (type == QStringLiteral("Scalable")) {
            low = minSize * scale;
            high = maxSize * scale;
        } else if (type == QStringLiteral("Threshold")) {
            low = (dirSize - threshold) * scale;
            high = (dirSize + threshold) * scale;
        }
        const int distance = size < low ? low - size : size > high ? size - high : 0;
        // Tested before the disk is searched. Ties keep the folder listed earlier, and after a hit
        // at distance 0 no later folder is searched.
        if (distance >= bestDistance)
            continue;
        if (QString file = findFile(theme + u'/' + dir, iconName); !file.isEmpty()) {
            best = file;
            bestDistance = distance;
        }
    }
    return best;
}

QString IconTheme::lookup(const QString& iconName, int size) const {
    if (iconName.isEmpty())
        return {};
    if (QDir::isAbsolutePath(iconName))
        return QFileInfo(iconName).isFile() ? iconName : QString();
    if (iconName.contains(u'/'))
        return {};
    // The first theme that has the icon at whatever size wins, even if a later one has the exact
    // size.
    for (const QString& theme : chain_)
        if (QString file = lookupInTheme(theme, iconName, size); !file.isEmpty())
            return file;
    for (const QString& dir : pixmapDirs_)
        for (const QString& ext : extensions)
            if (QFileInfo::exists(dir + u'/' + iconName + ext))
                return dir + u'/' + iconName + ext;
    return {};
}

QImage IconTheme::load(const QString& iconName, int size) const {
    const QString file = lookup(iconName, size);
    if (file.isEmpty())
        return {};
    // An .svgz file can come only from an absolute path, as the searches by name don't try that
    // ending.
    if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ||
        file.endsWith(QStringLiteral(".svgz"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(file);
        if (!renderer.isValid())
            return {};
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, which would show wherever the drawing leaves
        // gaps.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    QImageReader reader(file);
    return reader.read();
}

} // namespace tandle
