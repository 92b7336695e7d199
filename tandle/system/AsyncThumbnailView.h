#pragma once

#include "core/support/Executor.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

namespace tandle {

class ThumbnailCache;

// Shows the thumbnail of an image file in a list row without ever decoding on the main thread:
// the cached thumbnail at once when there is one, else a quiet placeholder until a background
// load hands the thumbnail back. Hidden, it lets go of the picture (the cache keeps it).
class AsyncThumbnailView final : public QWidget {
public:
    static constexpr qreal placeholderRadius = 4.0;
    static constexpr qreal placeholderOpacity = 0.12;

    AsyncThumbnailView(const QString& path, qreal height, Executor& executor,
                       ThumbnailCache& thumbnails, QWidget* parent = nullptr);
    ~AsyncThumbnailView() override;

    // A reused row shows another file: what the former file showed goes at once.
    void setUrl(const QString& path);
    const QString& url() const { return path_; }
    void setViewHeight(qreal height);

    // The thumbnail on show; null while the placeholder shows.
    const QImage& image() const { return image_; }
    bool isLoading() const { return ticket_ != nullptr; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Ticket {}; // one load; dropping it cancels the load
    void startLoad();
    void cancelLoad() { ticket_.reset(); }
    void showImage(const QImage& image);

    QString path_;
    qreal height_;
    Executor& executor_;
    ThumbnailCache& thumbnails_;
    QImage image_;
    std::shared_ptr<Ticket> ticket_;
};

} // namespace tandle
