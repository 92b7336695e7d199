#pragma once

#include "tandle/system/DragSourceView.h"

#include <QUrl>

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

    // Nothing when there is no URL or no file at its path.
    std::optional<DragPayload> makeDrag() override;

private:
    ThumbnailCache& thumbnails_;
};

} // namespace tandle
