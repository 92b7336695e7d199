#pragma once

#include "core/support/Executor.h"

#include <QPixmap>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>

namespace tandle {

class ThumbnailCache;

// Thumbnails for rows that paint themselves instead of holding a thumbnail view: the cached
// thumbnail at once, else a null pixmap and a background load that calls `ready` when it lands,
// so the owner repaints. Like the view, the main thread only ever looks the cache up.
class ThumbnailViewSource {
public:
    // A file that is not there yet (an image the history writes later) is tried again after
    // this long, and the owner asked to repaint so that it is.
    static constexpr double absentFileRetrySeconds = 3.0;

    ThumbnailViewSource(Executor& executor, ThumbnailCache& thumbnails,
                        std::function<void()> ready);
    ~ThumbnailViewSource();
    ThumbnailViewSource(const ThumbnailViewSource&) = delete;
    ThumbnailViewSource& operator=(const ThumbnailViewSource&) = delete;

    // The file's thumbnail, or null while it loads or when the file gives none: a file that is
    // there but no image is not read again by this source; one that is not there is tried again
    // after absentFileRetrySeconds. The height is the row's; the painter scales the thumbnail
    // to fit it.
    QPixmap thumbnail(const QUrl& url, int height);

private:
    // Placeholder for now; the path is asked for again after absentFileRetrySeconds.
    void waitForFile(const QString& path);

    Executor& executor_;
    ThumbnailCache& thumbnails_;
    std::function<void()> ready_;
    QSet<QString> loading_;
    QSet<QString> failed_;
    QSet<QString> absent_;
    std::shared_ptr<bool> alive_;
};

} // namespace tandle
