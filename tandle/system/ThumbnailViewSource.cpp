#include "tandle/system/ThumbnailViewSource.h"

#include "tandle/system/ThumbnailCache.h"

#include <QFileInfo>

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
    if (loading_.contains(path) || failed_.contains(path) || absent_.contains(path))
        return {};
    loading_.insert(path);
    std::weak_ptr<bool> alive = alive_;
    ThumbnailCache* thumbnails = &thumbnails_;
    Executor* executor = &executor_;
    executor_.runInBackground(TaskPriority::userInitiated, [=, this] {
        // Looked at before the read too: a file written (renamed into place) between a read that
        // found nothing and a look afterwards would otherwise be taken for one that is no image,
        // and never read again.
        const bool there = QFileInfo::exists(path);
        const bool made = there && !thumbnails->thumbnail(path).isNull();
        const bool absent = !made && (!there || !QFileInfo::exists(path));
        executor->postMain([=, this] {
            const auto token = alive.lock();
            if (!token || !*token)
                return;
            loading_.remove(path);
            if (made) {
                if (ready_)
                    ready_();
            } else if (absent) {
                waitForFile(path);
            } else {
                // A file that gives no thumbnail keeps the placeholder and is not read again:
                // every repaint would otherwise decode it anew.
                failed_.insert(path);
            }
        });
    });
    return {};
}

void ThumbnailViewSource::waitForFile(const QString& path) {
    absent_.insert(path);
    std::weak_ptr<bool> alive = alive_;
    executor_.postMainAfter(absentFileRetrySeconds, [this, alive, path] {
        const auto token = alive.lock();
        if (!token || !*token)
            return;
        absent_.remove(path);
        // The rows that still show it ask again as they repaint.
        if (ready_)
            ready_();
    });
}

} // namespace tandle
