#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/annotation/AnnotationCanvasController.h"
#include "core/annotation/AnnotationDocument.h"
#include "core/support/Signal.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <vector>

namespace tandle {

class CropControls;
class Executor;
class InlineCanvasTextField;
struct MultiRectMask;

// The union of the mask's rectangles, each rounded by 3 points; thin ones are left out.
QPainterPath multiRectMaskPath(const MultiRectMask& mask);

// The editing surface of the annotation editor, exactly `displaySize` points large: the image,
// a live blur of it under the blur marks, the marks with the selection's outlines and handles,
// the marquee, the crop box with its dimming, grid, handles, size and Apply/Cancel buttons, and
// the field of the callout being typed. Pointer events go to an AnnotationCanvasController,
// which edits the document; the canvas redraws on every change of either. The crop controls and
// the field sit on the canvas's parent, over the canvas, so that they always show whole: a
// picture narrower than they are cannot hold them.
class AnnotationCanvasView final : public QWidget {
public:
    // `onApplyCrop` is what Apply runs (nothing when empty); the executor clears the controller's
    // after-drag flag on the main queue.
    AnnotationCanvasView(AnnotationDocument& document, Executor& executor, QImage image,
                         Size displaySize, std::function<void()> onApplyCrop,
                         QWidget* parent = nullptr);
    ~AnnotationCanvasView() override;

    // A new picture (after a crop, or an undone one) and the size it is shown at.
    void setImage(QImage image, Size displaySize);
    Size displaySize() const { return displaySize_; }

    AnnotationCanvasController& controller() { return controller_; }
    CropControls* cropControls() const { return cropControls_; }
    InlineCanvasTextField* textField() const { return textField_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void syncCropControls();
    void syncTextField();
    void showPointerShape();
    QColor accent() const;
    // The widget the crop controls and the field are children of.
    QWidget* overlayHost();
    // `frame` (canvas points) in the host's coordinates, kept within the host.
    QRect overlayGeometry(const Rect& frame);

    // Painting, back to front (AnnotationCanvasPainting.cpp).
    void paintImage(QPainter& painter);
    void paintBlurPreview(QPainter& painter);
    void paintElements(QPainter& painter) const;
    void paintSelection(QPainter& painter, const AnnotationElement& element,
                        bool showHandles) const;
    void paintMarquee(QPainter& painter) const;
    void paintCropOverlay(QPainter& painter, const Rect& box) const;
    const QImage& shownImage();
    const QImage& blurredImage();

    AnnotationDocument& document_;
    AnnotationCanvasController controller_;
    QImage image_;
    Size displaySize_;
    std::function<void()> onApplyCrop_;
    CropControls* cropControls_;
    InlineCanvasTextField* textField_;
    bool pressed_ = false;
    // The image at the size it is shown, and that copy blurred, made when first needed.
    QImage shown_;
    QImage blurred_;
    std::vector<Connection> connections_;
};

} // namespace tandle
