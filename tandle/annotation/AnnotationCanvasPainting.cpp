// How the annotation canvas paints its layers, back to front.
#include "tandle/annotation/AnnotationCanvasView.h"

#include "core/annotation/AnnotationCanvasLayout.h"
#include "core/annotation/AnnotationGeometry.h"
#include "core/annotation/PlaneMath.h"
#include "core/image/GaussianBlur.h"
#include "tandle/annotation/AnnotationPainter.h"
#include "tandle/look/Shade.h"

#include <QPainter>

namespace tandle {

namespace {

// Lengths are in canvas points; the painter scales them to the screen's pixels.
constexpr double selectionInset = 4;
constexpr double dashedLineWidth = 1.5;
constexpr double handleDiameter = 8;
constexpr double handleShadowDiameter = 9;
constexpr double cropHandleDiameter = 9;

// Opacity runs from 0 to 1 and is rounded to Qt's 0 to 255: 0.2 gives 51.
QColor black(double opacity) {
    return QColor(0, 0, 0, qRound(opacity * 255));
}

QColor white(double opacity) {
    return QColor(255, 255, 255, qRound(opacity * 255));
}

QRectF toQRect(const Rect& r) {
    return {r.minX(), r.minY(), r.width(), r.height()};
}

// A dash pattern of `on` and `off` points for a pen of this width (Qt counts in widths).
QPen dashedPen(const QColor& color, double width, double on, double off) {
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Dividing by the width cancels Qt's scaling: 4 on at width 1.5 is stored as about 2.67 widths
    // and drawn 4 points long.
    pen.setDashPattern({on / width, off / width});
    return pen;
}

// Leaves the painter with no pen and a filled brush, so a caller that draws an outline next must
// set both again.
void fillCircle(QPainter& painter, QPointF centre, double diameter, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

} // namespace

QPainterPath multiRectMaskPath(const MultiRectMask& mask) {
    QPainterPath path;
    // With the winding rule overlapping rectangles merge; odd-even filling would punch holes where
    // two of them cross.
    path.setFillRule(Qt::WindingFill);
    for (const Rect& r : mask.drawnRects())
        path.addRoundedRect(toQRect(r), MultiRectMask::cornerSize, MultiRectMask::cornerSize);
    return path;
}

const QImage& AnnotationCanvasView::shownImage() {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(displaySize_.width * ratio), qRound(displaySize_.height * ratio));
    if (shown_.size() != pixels && !image_.isNull() && !pixels.isEmpty()) {
        shown_ = image_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        // Set after scaling, so that Qt draws the pixels at their size in points.
        shown_.setDevicePixelRatio(ratio);
        // The blur was made from the previous copy, so it goes with it.
        blurred_ = QImage();
    }
    return shown_;
}

const QImage& AnnotationCanvasView::blurredImage() {
    // Must come before the test of blurred_, because a change of size clears the blur there.
    const QImage& shown = shownImage();
    if (blurred_.isNull() && !shown.isNull()) {
        // A deep copy, since the blur works in place and shown_ has to stay sharp.
        blurred_ = shown.copy();
        const RgbaPixels pixels{blurred_.bits(), blurred_.width(), blurred_.height(),
                                blurred_.bytesPerLine()};
        // The radius is in points and the buffer in device pixels; scaling by the ratio keeps the
        // blur equally strong on every screen.
        gaussianBlur(pixels, PixelRect{0, 0, pixels.width, pixels.height},
                     AnnotationCanvasLayout::blurPreviewRadius * shown.devicePixelRatio());
    }
    return blurred_;
}

void AnnotationCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintImage(painter);
    paintBlurPreview(painter);
    paintElements(painter);
    paintMarquee(painter);
    // The crop overlay comes last, so its dimming also darkens the marks and the marquee outside
    // the box.
    if (const auto& box = document_.cropRect(); AnnotationCanvasLayout::showsCropOverlay(box))
        paintCropOverlay(painter, *box);
}

void AnnotationCanvasView::paintImage(QPainter& painter) {
    const QImage& shown = shownImage();
    if (!shown.isNull())
        painter.drawImage(QPointF(0, 0), shown);
}

void AnnotationCanvasView::paintBlurPreview(QPainter& painter) {
    // Including the element still being drawn lets the blur follow the drag before the document
    // holds it.
    const MultiRectMask mask{AnnotationCanvasLayout::blurPreviewRects(
        document_.elements(), controller_.currentDrawingElement())};
    if (mask.rects.empty())
        return;
    const QPainterPath path = multiRectMaskPath(mask);
    // Rectangles may exist and all be too thin to draw; leaving here avoids making a blurred copy
    // for nothing.
    if (path.isEmpty())
        return;
    painter.save();
    painter.setClipPath(path);
    // The whole blurred picture is drawn from the same origin as the sharp one, and the clip lets
    // through the masked parts, so both line up.
    painter.drawImage(QPointF(0, 0), blurredImage());
    painter.restore();
}

// Each element is drawn from one source. The callout being typed is skipped, a dragged element is
// drawn from the controller's live copy, and others come from the document. The element in
// progress is left out of the loop and drawn last, on top of the rest.
void AnnotationCanvasView::paintElements(QPainter& painter) const {
    const AnnotationPainter marks(AnnotationPainter::Target::canvas, {});
    const auto& selection = document_.selectedElementIds();
    // With two or more selected, each gets its dashed outline but no handles.
    const bool showHandles = selection.size() == 1;
    const auto& current = controller_.currentDrawingElement();
    const auto& moved = controller_.liveMovedElements();
    const auto& typing = controller_.textInputId();
    const auto drawOne = [&](const AnnotationElement& e, bool selected) {
        marks.draw(painter, e);
        if (selected && AnnotationCanvasLayout::showsOnCanvas(e))
            paintSelection(painter, e, showHandles);
    };
    for (const AnnotationElement& e : document_.elements()) {
        if (typing && *typing == e.id)
            continue; // its field shows it
        if (const auto copy = moved.find(e.id); copy != moved.end())
            drawOne(copy->second, true);
        else if (!current || current->id != e.id)
            drawOne(e, selection.contains(e.id));
    }
    if (current)
        drawOne(*current, selection.contains(current->id));
}

void AnnotationCanvasView::paintSelection(QPainter& painter, const AnnotationElement& element,
                                          bool showHandles) const {
    const QColor accentColor = accent();
    painter.save();
    // A single selected arrow shows only its two end handles.
    if (!(element.tool == AnnotationTool::arrow && showHandles)) {
        painter.setPen(dashedPen(accentColor, dashedLineWidth, 4, 4));
        painter.setBrush(Qt::NoBrush);
        // The inset keeps the dashes clear of the mark itself.
        painter.drawRect(toQRect(plane::grown(element.boundingRect(), selectionInset)));
    }
    if (showHandles) {
        for (const auto& handle : AnnotationGeometry::handlePoints(element)) {
            const QPointF p(handle.point.x, handle.point.y);
            // The shadow sits one point lower with a radius of 4.5, so it reaches 5.5 below the
            // handle's centre. The white disc and its outline reach 4.75, which leaves a thin dark
            // rim underneath.
            fillCircle(painter, p + QPointF(0, 1), handleShadowDiameter, black(0.2));
            fillCircle(painter, p, handleDiameter, Qt::white);
            // fillCircle left no pen and a white brush; without these two calls the outline would
            // not show.
            painter.setPen(QPen(accentColor, dashedLineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(p, handleDiameter / 2, handleDiameter / 2);
        }
    }
    painter.restore();
}

void AnnotationCanvasView::paintMarquee(QPainter& painter) const {
    const auto rect = controller_.marqueeRect();
    if (!rect || !AnnotationCanvasLayout::showsMarquee(*rect))
        return;
    const QColor accentColor = accent();
    const QRectF area = toQRect(*rect);
    painter.save();
    painter.fillRect(area, faded(accentColor, 0.12));
    // An inside border: the line's outer edge lies on the rectangle.
    painter.setPen(dashedPen(faded(accentColor, 0.8), 1, 4, 4));
    painter.setBrush(Qt::NoBrush);
    // Half the pen's width: for a left edge at 10 the line is centred on 10.5 and covers 10 to 11.
    painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

void AnnotationCanvasView::paintCropOverlay(QPainter& painter, const Rect& box) const {
    const QRectF crop = toQRect(box);
    const QRectF canvas(0, 0, displaySize_.width, displaySize_.height);
    const QColor accentColor = accent();
    painter.save();

    QPainterPath dimming;
    // Under the odd-even rule the area inside both rectangles counts twice and stays unfilled, so
    // the crop remains clear while the canvas around it is dimmed.
    dimming.setFillRule(Qt::OddEvenFill);
    dimming.addRect(canvas);
    dimming.addRect(crop);
    painter.fillPath(dimming, black(0.55));

    // The white inside border over a soft shadow one point lower.
    const QRectF border = crop.adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(black(0.4), 2.5));
    painter.drawRect(border.translated(0, 1));
    // The border was inset by 0.75, half of this pen, so a crop edge at 20 is painted from 20 to
    // 21.5.
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRect(border);

    if (AnnotationCanvasLayout::showsThirdsGrid(box)) {
        painter.setPen(QPen(white(0.35), 0.5));
        // A crop from 30 that is 300 wide gets its vertical lines at 130 and 230.
        for (const double f : {1.0 / 3, 2.0 / 3}) {
            const double x = crop.left() + crop.width() * f;
            const double y = crop.top() + crop.height() * f;
            painter.drawLine(QPointF(x, crop.top()), QPointF(x, crop.bottom()));
            painter.drawLine(QPointF(crop.left(), y), QPointF(crop.right(), y));
        }
    }

    for (const QPointF corner :
         {crop.topLeft(), crop.topRight(), crop.bottomLeft(), crop.bottomRight()}) {
        // The halo is 12 across under a disc of 9. The accent outline covers 0.75 of the 1.5
        // points showing around the disc, and the rest reads as a soft edge.
        fillCircle(painter, corner, cropHandleDiameter + 3, black(0.12));
        fillCircle(painter, corner, cropHandleDiameter, Qt::white);
        painter.setPen(QPen(accentColor, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(corner, cropHandleDiameter / 2, cropHandleDiameter / 2);
    }
    painter.restore();
}

} // namespace tandle
