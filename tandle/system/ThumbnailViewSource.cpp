#include "tandle/system/ThumbnailViewSource.h"

#include "tandle/system/ThumbnailCache.h"

namespace tandle {

ThumbnailViewSource::ThumbnailViewSource(Executor& executor, ThumbnailCache& thumbnails,
                                         std::function<void()> ready)
    : executor_(executor), thumbnails_(thumbnails), ready_(std::move(ready)),
      alive_(std::make_shared<bool>(true)) {}

ThumbnailViewSource::~ThumbnailViewSource() {
    *alive_ = false;
}

QPixmap ThumbnailViewSource::thumbnail(const QUrl& url, int) {
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return {};
    if (const QImage cached = thumbnails_.cached(path); !cached.isNull())
        return QPixmap::fromImage(cached);
    if (loading_.contains(path) || failed_.contains(path))
        return {};
    loading_.insert(path);
    std::weak_ptr<bool> alive = alive_;
    ThumbnailCache* thumbnails = &thumbnails_;
    Executor* executor = &executor_;
    executor_.runInBackground(TaskPriority::userInitiated, [=, this] {
        const bool made = !thumbnails->thumbnail(path).isNull();
        executor->postMain([=, this] {
            const auto token = alive.lock();
            if (!token || !*token)
                return;
            loading_.remove(path);
            // A file that gives no thumbnail keeps the placeholder and is not read again: every
            // repaint would otherwise decode it anew.
            if (!made)
                failed_.insert(path);
            else if (ready_)
                ready_();
        });
    });
    return {};
}

} // namespace tandle
