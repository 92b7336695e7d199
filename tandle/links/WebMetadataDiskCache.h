#pragma once

#include "core/support/Date.h"
#include "tandle/links/WebMetadata.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tandle {

// The link-preview files: per link a JSON record, the icon as PNG and the hero image as JPEG,
// named after the SHA-256 of the link's text, in one folder held to the newest 150 records.
// Every file error is swallowed: what cannot be read is absent, what cannot be written stays
// as it was. Stateless: saves and prunes run on background threads with copies of everything.
class WebMetadataDiskCache {
public:
    static constexpr int maxRecords = 150;
    static constexpr int iconPixelSize = 128;
    static constexpr int heroPixelSize = 600;
    static constexpr int jpegQuality = 80;

    struct DiskRecord {
        QString url;
        std::optional<QString> title;
        QString domain;
        bool isValidWebsite = false;
        double fetchedAt = 0;
        bool hasIcon = false;
        bool hasImage = false;

        // Compact JSON; "title" is left out when there is none.
        QByteArray encoded() const;
        // Every key but "title" must be there with its type, else the record is absent.
        static std::optional<DiskRecord> decode(const QByteArray& json);
    };

    struct Loaded {
        WebMetadata metadata;
        double fetchedAt = 0;
    };

    // "$XDG_DATA_HOME/tandle/web_cache" (~/.local/share when unset), under the temporary folder
    // when there is no home folder at all.
    static QString defaultDirectory();
    // Creates the folder with its parents; false (and nothing else) when that fails.
    static bool createDirectory(const QString& folder);
    // 64 lower-case hexadecimal digits: the SHA-256 of the link's UTF-8 text, as written.
    static QString diskKey(const QString& url);

    // The record and its images, with `url` as the link whatever the file says.
    static std::optional<Loaded> loadFromDisk(const QString& folder, const QString& key,
                                              const QString& url);
    // Images first, the JSON record last, each written atomically; then prunes the folder.
    // An empty folder writes nothing.
    static void saveToDisk(const WebMetadata& metadata, const QString& key, const QString& folder,
                           Date now);
    // Keeps the `maxRecords` most recently written records; older ones go with their images.
    static void pruneDiskCache(const QString& folder,
                               int maxRecords = WebMetadataDiskCache::maxRecords);

    static QString recordPath(const QString& folder, const QString& key);
    static QString iconPath(const QString& folder, const QString& key);
    static QString heroPath(const QString& folder, const QString& key);
};

} // namespace tandle
