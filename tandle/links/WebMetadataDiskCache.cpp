/*
 * Stores link previews in a folder as up to three files for a link: a JSON record, a PNG icon and
 * a JPEG picture, all named after a hash of the link's text. Saving writes the images, then the
 * record, then removes the oldest records above a limit. Loading starts from the record and opens
 * only the images it names. A missing or damaged record counts as no entry, while an image that
 * cannot be read leaves just that picture empty.
 */
#include "tandle/links/WebMetadataDiskCache.h"

#include "tandle/links/LinkImageDecoder.h"
#include "tandle/system/ThumbnailCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace tandle {

namespace {

// Our own files are small; anything larger was not written by us and is not read.
constexpr qint64 maxRecordBytes = 64 * 1024;
constexpr qint64 maxIconBytes = 512 * 1024;
constexpr qint64 maxHeroBytes = 8 * 1024 * 1024;

// QSaveFile writes to a temporary file that commit puts in place of the target, so a reader finds
// the old file or the whole new one. If opening or writing fails, the old file stays.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// An empty result means the image could not be encoded; callers check for it and then write no
// file.
QByteArray encodedImage(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return {};
    return bytes;
}

QImage readImage(const QString& path, qint64 maxBytes, int maxPixelDimension) {
    const auto bytes = ThumbnailCache::readRegularFile(path, maxBytes);
    return bytes ? LinkImageDecoder::decode(*bytes, maxPixelDimension) : QImage();
}

} // namespace

QByteArray WebMetadataDiskCache::DiskRecord::encoded() const {
    QJsonObject object{{QStringLiteral("url"), url},
                       {QStringLiteral("domain"), domain},
                       {QStringLiteral("isValidWebsite"), isValidWebsite},
                       {QStringLiteral("fetchedAt"), fetchedAt},
                       {QStringLiteral("hasIcon"), hasIcon},
                       {QStringLiteral("hasImage"), hasImage}};
    // A missing title is left out instead of written as empty text, so decode returns none for it
    // and not an empty title.
    if (title)
        object.insert(QStringLiteral("title"), *title);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<WebMetadataDiskCache::DiskRecord>
WebMetadataDiskCache::DiskRecord::decode(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto url = object.value(QStringLiteral("url"));
    const auto domain = object.value(QStringLiteral("domain"));
    const auto valid = object.value(QStringLiteral("isValidWebsite"));
    const auto fetchedAt = object.value(QStringLiteral("fetchedAt"));
    const auto hasIcon = object.value(QStringLiteral("hasIcon"));
    const auto hasImage = object.value(QStringLiteral("hasImage"));
    const auto title = object.value(QStringLiteral("title"));
    // The conversions below would quietly turn a wrong type into an empty string, false or 0, so
    // the kinds are checked first. A missing field is undefined and fails here too.
    if (!url.isString() || !domain.isString() || !valid.isBool() || !fetchedAt.isDouble() ||
        !hasIcon.isBool() || !hasImage.isBool())
        return std::nullopt;
    // A null title reads as none, as a missing one does; any other kind spoils the record.
    if (!title.isUndefined() && !title.isNull() && !title.isString())
        return std::nullopt;
    DiskRecord record;
    record.url = url.toString();
    if (title.isString())
        record.title = title.toString();
    record.domain = domain.toString();
    record.isValidWebsite = valid.toBool();
    record.fetchedAt = fetchedAt.toDouble();
    record.hasIcon = hasIcon.toBool();
    record.hasImage = hasImage.toBool();
    return record;
}

// With XDG_DATA_HOME set to "data" and HOME to "/home/u" the result is
// /home/u/.local/share/tandle/web_cache. An unset HOME reads as empty, which is not absolute, so
// the temporary folder is used. The folder is not created here.
QString WebMetadataDiskCache::defaultDirectory() {
    // The XDG base-directory rules: a relative value is invalid and ignored.
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    QString base;
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        base = configured;
    else if (const QString home = qEnvironmentVariable("HOME"); QDir::isAbsolutePath(home))
        base = home + QStringLiteral("/.local/share");
    else
        base = QDir::tempPath();
    return base + QStringLiteral("/tandle/web_cache");
}

bool WebMetadataDiskCache::createDirectory(const QString& folder) {
    return !folder.isEmpty() && QDir().mkpath(folder);
}

// A link can hold slashes or be too long for a file name; its SHA-256 is always 64 hex digits.
// Links that differ by one character, such as a final slash, get separate entries.
QString WebMetadataDiskCache::diskKey(const QString& url) {
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString WebMetadataDiskCache::recordPath(const QString& folder, const QString& key) {
    return folder + QLatin1Char('/') + key + QStringLiteral(".json");
}
QString WebMetadataDiskCache::iconPath(const QString& folder, const QString& key) {
    return folder + QLatin1Char('/') + key + QStringLiteral("_icon.png");
}
QString WebMetadataDiskCache::heroPath(const QString& folder, const QString& key) {
    return folder + QLatin1Char('/') + key + QStringLiteral("_hero.jpg");
}

std::optional<WebMetadataDiskCache::Loaded>
WebMetadataDiskCache::loadFromDisk(const QString& folder, const QString& key, const QString& url) {
    if (folder.isEmpty())
        return std::nullopt;
    const auto json = ThumbnailCache::readRegularFile(recordPath(folder, key), maxRecordBytes);
    if (!json)
        return std::nullopt;
    const auto record = DiskRecord::decode(*json);
    if (!record)
        return std::nullopt;
    Loaded loaded;
    // Age is not judged here: an old record loads like a new one, and its date is handed back for
    // the caller to decide.
    loaded.fetchedAt = record->fetchedAt;
    loaded.metadata.title = record->title;
    loaded.metadata.domain = record->domain;
    // The link as asked for, not the address stored in the record.
    loaded.metadata.url = url;
    loaded.metadata.isValidWebsite = record->isValidWebsite;
    if (record->hasIcon)
        loaded.metadata.icon = readImage(iconPath(folder, key), maxIconBytes, iconPixelSize);
    if (record->hasImage)
        loaded.metadata.image = readImage(heroPath(folder, key), maxHeroBytes, heroPixelSize);
    return loaded;
}

void WebMetadataDiskCache::saveToDisk(const WebMetadata& metadata, const QString& key,
                                      const QString& folder, Date now) {
    if (folder.isEmpty())
        return;
    // Filled by position, so the order must match the fields of DiskRecord. The two false values
    // are hasIcon and hasImage, switched on below once an image has been encoded.
    DiskRecord record{metadata.url,
                      metadata.title,
                      metadata.domain,
                      metadata.isValidWebsite,
                      now.secondsSince1970,
                      false,
                      false};
    if (!metadata.icon.isNull()) {
        // PNG keeps an icon's transparency, which JPEG cannot store.
        if (const QByteArray png = encodedImage(metadata.icon, "PNG", -1); !png.isEmpty()) {
            writeAtomically(iconPath(folder, key), png);
            record.hasIcon = true; // a failed write reads back as a missing icon
        }
    }
    if (!metadata.image.isNull()) {
        const QImage hero = LinkImageDecoder::downscale(metadata.image, heroPixelSize);
        if (const QByteArray jpeg = encodedImage(hero, "JPEG", jpegQuality); !jpeg.isEmpty()) {
            writeAtomically(heroPath(folder, key), jpeg);
            record.hasImage = true;
        }
    }
    // Last, so a record never claims an image whose write was not attempted yet.
    writeAtomically(recordPath(folder, key), record.encoded());
    pruneDiskCache(folder, maxRecords);
}

// Counts only the .json files, so the limit is a number of links, not of files; images go together
// with their record.
void WebMetadataDiskCache::pruneDiskCache(const QString& folder, int maxRecords) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    QFileInfoList records;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        if (entry.suffix() == QLatin1String("json"))
            records.append(entry);
    if (records.size() <= maxRecords)
        return;
    // An unreadable date is the distant past: such records go first.
    const auto modified = [](const QFileInfo& info) {
        const QDateTime date = info.lastModified();
        return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::sort(records.begin(), records.end(),
              [&](const QFileInfo& a, const QFileInfo& b) { return modified(a) < modified(b); });
    // Oldest first: with 12 records and a limit of 10, the entries at 0 and 1 are removed. The
    // early return above keeps the difference positive.
    for (qsizetype i = 0; i < records.size() - maxRecords; ++i) {
        // Only ".json" is cut off, which gives back the key that the three paths are built from.
        const QString key = records[i].completeBaseName();
        // The record goes first, so a prune that is cut short leaves no record naming images
        // already removed. Removing an image that does not exist just fails, and the result is
        // ignored.
        QFile::remove(recordPath(folder, key));
        QFile::remove(iconPath(folder, key));
        QFile::remove(heroPath(folder, key));
    }
}

} // namespace tandle
