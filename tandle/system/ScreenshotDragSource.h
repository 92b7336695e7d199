#pragma once

#include "tandle/system/DragSourceView.h"

#include <QByteArray>
#include <QUrl>

#include <functional>

namespace tandle {

class ThumbnailCache;

// Drags a stored image as one item offering PNG, TIFF, its path as text and its file URL, so
// every kind of drop target finds something it reads.
class ScreenshotDragSource final : public DragSourceView {
public:
    static constexpr int framePoints = 80;

    explicit ScreenshotDragSource(QWidget* parent = nullptr);
    ScreenshotDragSource(ThumbnailCache& thumbnails, QWidget* parent = nullptr);

    std::optional<QUrl> fileURL;
    // The picture's bytes while the history holds it in memory, its file not written yet: when
    // it gives some, they are dragged (with no path or URL) instead of the file.
    std::function<std::optional<QByteArray>()> heldPicture;

    // Nothing when there is neither a held picture nor a file at the URL's path.
    std::optional<DragPayload> makeDrag() override;

private:
    ThumbnailCache& thumbnails_;
};

} // namespace tandle
