#pragma once

#include "tandle/system/MemoryCache.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tandle {

// Thumbnails of image files, at most 256 pixels on their long side with the file's orientation
// applied, kept by path. Safe to use from any thread; decoding happens on the caller's thread,
// so the main thread only ever looks entries up.
class ThumbnailCache {
public:
    static constexpr int maxPixelSize = 256;
    static constexpr std::size_t countLimit = 150;
    static constexpr std::int64_t totalCostLimit = 25 * 1024 * 1024;
    // Larger files are not read: no list thumbnail is worth that much memory.
    static constexpr qint64 maxFileBytes = 128 * 1024 * 1024;

    ThumbnailCache() : cache_(countLimit, totalCostLimit) {}
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    static ThumbnailCache& shared();

    // The cached thumbnail, else one made from the file and cached; a null image when the file
    // cannot be read or decoded (nothing is cached then, so it is tried again next time). A
    // caller that asks while another thread makes the same file's thumbnail waits for that one
    // instead of decoding the file a second time.
    QImage thumbnail(const QString& path);
    // How many times a file was read to make a thumbnail (askers that waited do not count).
    std::size_t filesDecoded() const;
    // Only what is cached, never touching the file: safe and cheap on the main thread.
    QImage cached(const QString& path) { return cache_.object(path).value_or(QImage()); }

    MemoryCache<QString, QImage>& cache() { return cache_; }

    // Reads a whole regular file of at most `maxBytes`. Anything else (a FIFO, a device such as
    // /dev/stdin, a folder, a larger file) is refused without blocking.
    static std::optional<QByteArray> readRegularFile(const QString& path,
                                                     qint64 maxBytes = maxFileBytes);
    // Decodes bytes into a thumbnail with the orientation applied; null when they are no image.
    static QImage makeThumbnail(const QByteArray& bytes, int maxSide = maxPixelSize);

private:
    // One thumbnail being made, which later askers for the same file wait for.
    struct Making {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QImage image;
    };

    QImage make(const QString& path);

    MemoryCache<QString, QImage> cache_;
    mutable std::mutex makingMutex_;
    std::map<QString, std::shared_ptr<Making>> making_;
    std::size_t filesDecoded_ = 0;
};

} // namespace tandle
