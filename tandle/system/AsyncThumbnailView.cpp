#include "tandle/system/AsyncThumbnailView.h"

#include "tandle/system/ThumbnailCache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace tandle {

AsyncThumbnailView::AsyncThumbnailView(const QString& path, qreal height, Executor& executor,
                                       ThumbnailCache& thumbnails, QWidget* parent)
    : QWidget(parent), path_(path), height_(height), executor_(executor), thumbnails_(thumbnails),
      image_(thumbnails.cached(path)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(height)));
}

AsyncThumbnailView::~AsyncThumbnailView() {
    cancelLoad();
}

void AsyncThumbnailView::setUrl(const QString& path) {
    if (path == path_)
        return;
    cancelLoad();
    path_ = path;
    // Never leave the former file's image on show for a file that may fail to load.
    image_ = thumbnails_.cached(path);
    update();
    if (isVisible())
        startLoad();
}

void AsyncThumbnailView::setViewHeight(qreal height) {
    height_ = height;
    setFixedHeight(int(std::ceil(height)));
    updateGeometry();
}

QSize AsyncThumbnailView::sizeHint() const {
    const int side = int(std::ceil(height_));
    return {side, side};
}

void AsyncThumbnailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startLoad();
}

void AsyncThumbnailView::hideEvent(QHideEvent* event) {
    cancelLoad();
    // Off screen the cache alone holds the picture, so that its trims free the pixels; the
    // showing takes it back from there (or loads it again once the cache let it go).
    image_ = QImage();
    QWidget::hideEvent(event);
}

void AsyncThumbnailView::showImage(const QImage& image) {
    image_ = image;
    update();
}

void AsyncThumbnailView::startLoad() {
    cancelLoad();
    // Only a look-up on the main thread; the decoding runs in the background.
    if (const QImage cached = thumbnails_.cached(path_); !cached.isNull()) {
        if (cached.cacheKey() != image_.cacheKey())
            showImage(cached);
        return;
    }
    ticket_ = std::make_shared<Ticket>();
    std::weak_ptr<Ticket> ticket = ticket_;
    QPointer<AsyncThumbnailView> self(this);
    ThumbnailCache* thumbnails = &thumbnails_;
    Executor* executor = &executor_;
    const QString path = path_;
    executor_.runInBackground(TaskPriority::userInitiated, [=] {
        QImage image = thumbnails->thumbnail(path);
        executor->postMain([=] {
            // A cancelled load never writes the state; the cache keeps what was made.
            if (!self || ticket.expired() || self->ticket_ != ticket.lock())
                return;
            self->ticket_.reset();
            if (!image.isNull())
                self->showImage(image);
        });
    });
}

void AsyncThumbnailView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    if (image_.isNull()) {
        QPainterPath path;
        path.addRoundedRect(bounds, placeholderRadius, placeholderRadius);
        QColor fill = palette().color(QPalette::PlaceholderText);
        fill.setAlphaF(placeholderOpacity);
        painter.fillPath(path, fill);
        return;
    }
    // Fit whole, centred: never cropped or stretched.
    const QSizeF size = image_.deviceIndependentSize().scaled(bounds.size(), Qt::KeepAspectRatio);
    const QRectF target(bounds.center() - QPointF(size.width(), size.height()) / 2, size);
    painter.drawImage(target, image_);
}

} // namespace tandle
