#include "tandle/system/ThumbnailCache.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandle {

namespace {

// The long side becomes `maxSide`; the short side is rounded, not cut (300 × 200 → 256 × 171).
QSize fitted(QSize size, int maxSide) {
    const double scale = double(maxSide) / std::max(size.width(), size.height());
    return {std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale))};
}

} // namespace

ThumbnailCache& ThumbnailCache::shared() {
    static auto* cache = new ThumbnailCache();
    return *cache;
}

QImage ThumbnailCache::thumbnail(const QString& path) {
    if (auto hit = cache_.object(path))
        return *hit;
    std::shared_ptr<Making> making;
    bool first = false;
    {
        std::lock_guard lock(makingMutex_);
        std::shared_ptr<Making>& slot = making_[path];
        first = !slot;
        if (first)
            slot = std::make_shared<Making>();
        making = slot;
    }
    if (!first) {
        // A list row and a preview of the same picture ask at once: one decode serves both.
        std::unique_lock lock(making->mutex);
        making->done.wait(lock, [&making] { return making->finished; });
        return making->image;
    }
    // One that finished between the miss above and now has left its thumbnail in the cache.
    QImage image = cache_.object(path).value_or(QImage());
    if (image.isNull())
        image = make(path);
    {
        std::lock_guard lock(making->mutex);
        making->image = image;
        making->finished = true;
    }
    making->done.notify_all();
    std::lock_guard lock(makingMutex_);
    making_.erase(path);
    return image;
}

std::size_t ThumbnailCache::filesDecoded() const {
    std::lock_guard lock(makingMutex_);
    return filesDecoded_;
}

QImage ThumbnailCache::make(const QString& path) {
    {
        std::lock_guard lock(makingMutex_);
        ++filesDecoded_;
    }
    const auto bytes = readRegularFile(path);
    if (!bytes)
        return {};
    QImage image = makeThumbnail(*bytes);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(1.0);
    cache_.setObject(path, image, std::int64_t(image.width()) * image.height() * 4);
    return image;
}

std::optional<QByteArray> ThumbnailCache::readRegularFile(const QString& path, qint64 maxBytes) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return std::nullopt;
    // Non-blocking open, then a check of what was opened: a FIFO swapped in after a stat would
    // otherwise still block the read.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> result;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
        QByteArray bytes;
        bytes.resize(qsizetype(info.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        bytes.truncate(done); // a file that shrank meanwhile gives what was there
        result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

QImage ThumbnailCache::makeThumbnail(const QByteArray& bytes, int maxSide) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // The long side stays the long side whatever the rotation, so scale before orienting.
    if (full.isValid() && std::max(full.width(), full.height()) > maxSide)
        reader.setScaledSize(fitted(full, maxSide));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(fitted(image.size(), maxSide), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    return image;
}

} // namespace tandle
