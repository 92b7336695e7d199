/*
 * Draws one annotation element as QPainter calls, either for the live canvas or for the exported
 * image, with target_ choosing between the two looks. draw settles the colour, saves the painter,
 * passes the element to a helper picked by its tool and restores the painter afterwards, so the
 * helpers change pens, opacity and composition mode without putting them back. Positions mostly go
 * through scale_.map and lengths are multiplied by scale_.s. Nothing is remembered between calls,
 * so which mark lies on top depends on the order in which the caller draws them.
 */
#include "tandle/annotation/AnnotationPainter.h"

#include "core/annotation/Color.h"
#include "core/annotation/PlaneMath.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace tandle {

namespace {

// The radii, outline and font sizes are lengths at scale 1 and are multiplied by the scale where
// they are used: at scale 2 the badge radius of 14 becomes 28. The highlighter's opacity and width
// factor are plain ratios.
constexpr double cornerRadius = 4;
constexpr double badgeRadius = 14;
constexpr double badgeOutline = 2;
constexpr double badgeFontSize = 13;
constexpr double calloutFontSize = 14;
constexpr double highlighterOpacity = 0.4;
constexpr double highlighterWidthFactor = 3.5;
// Arrows this short (times the scale) or shorter are not drawn.
constexpr double canvasArrowMinimum = 2;
constexpr double imageArrowMinimum = 5;

QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    QPen pen(color, width, Qt::SolidLine, cap, join);
    // Qt's default miter limit is 2 pen widths, which would bevel sharp corners much sooner. The
    // limit matters for miter joins and has no effect on round ones.
    pen.setMiterLimit(10);
    return pen;
}

} // namespace

AnnotationPainter::AnnotationPainter(Target target, AnnotationRenderGeometry::RenderScale scale)
    : target_(target), scale_(scale) {}

QColor AnnotationPainter::colorFromHex(const std::string& hex, const QColor& fallback) {
    const auto color = Color::fromHex(hex);
    if (!color)
        return fallback;
    return QColor::fromRgbF(static_cast<float>(color->red), static_cast<float>(color->green),
                            static_cast<float>(color->blue), static_cast<float>(color->alpha));
}

QColor AnnotationPainter::colorOf(const AnnotationElement& element) {
    const QColor fallback =
        element.tool == AnnotationTool::text ? QColor(Qt::white) : QColor(Qt::red);
    return colorFromHex(element.colorHex, fallback);
}

QFont AnnotationPainter::systemFont(double pixelSize, QFont::Weight weight,
                                    const QPaintDevice* device) {
    // Point sizes are used because QFont's pixel size is an integer and would lose fractions. Qt
    // turns points back into pixels with the device's dpi: 14 pixels at 96 dpi are set as 10.5
    // points. Without a device, or with a dpi of zero, 72 makes points and pixels equal.
    QFont font = QGuiApplication::font();
    const int dpi = device ? device->logicalDpiY() : 72;
    font.setPointSizeF(pixelSize * 72.0 / (dpi > 0 ? dpi : 72));
    font.setWeight(weight);
    return font;
}

QPointF AnnotationPainter::map(Point p) const {
    const Point m = scale_.map(p);
    return {m.x, m.y};
}

void AnnotationPainter::draw(QPainter& painter, const AnnotationElement& element) const {
    const QColor color = colorOf(element);
    // The save and restore sit here because helpers may return early. Without them the
    // highlighter's opacity and multiply mode would carry over to the next mark.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (element.tool) {
    case AnnotationTool::arrow:
        drawArrow(painter, element, color);
        break;
    case AnnotationTool::rectangle:
    case AnnotationTool::oval:
        drawBox(painter, element, color);
        break;
    case AnnotationTool::pen:
    case AnnotationTool::highlighter:
        drawStroke(painter, element, color);
        break;
    case AnnotationTool::stepBadge:
        drawBadge(painter, element, color);
        break;
    case AnnotationTool::text:
        drawCallout(painter, element, color);
        break;
    case AnnotationTool::pixelate:
        if (target_ == Target::canvas)
            drawPixelatePlaceholder(painter, element);
        break;
    case AnnotationTool::blur: // the canvas's preview layer and the export's redaction pass
    case AnnotationTool::select:
    case AnnotationTool::crop:
        break;
    }
    painter.restore();
}

void AnnotationPainter::drawArrow(QPainter& painter, const AnnotationElement& e,
                                  const QColor& color) const {
    // The end is always the end point, (0, 0) included: an arrow to the image's corner is real.
    const QPointF start = map(e.startPoint);
    const QPointF end = map(e.endPoint);
    const double dx = end.x() - start.x();
    const double dy = end.y() - start.y();
    const bool canvas = target_ == Target::canvas;
    // Compared with the length after mapping, so the cut grows with the scale: at scale 2 an image
    // arrow of 10 pixels or less is dropped. Zero-length arrows, which have no direction, go the
    // same way.
    const double minimum = (canvas ? canvasArrowMinimum : imageArrowMinimum) * scale_.s;
    if (std::hypot(dx, dy) <= minimum)
        return;
    const double width = e.strokeWidth * scale_.s;
    painter.setPen(strokePen(color, width, canvas ? Qt::FlatCap : Qt::RoundCap,
                             canvas ? Qt::MiterJoin : Qt::RoundJoin));
    painter.drawLine(start, end);

    const double angle = std::atan2(dy, dx);
    // The width already holds the scale, so just the constant part is multiplied by it. A stroke
    // of 4 gives 8 + 14 = 22 at scale 1 and 16 + 28 = 44 at scale 2.
    const double head = 8 * scale_.s + 3.5 * width;
    // Thirty degrees to either side of the shaft makes an equilateral head. For an arrow pointing
    // right to (100, 50) with a head of 22, the back corners lie at about (81, 61) and (81, 39).
    constexpr double spread = std::numbers::pi / 6;
    const QPolygonF triangle{
        end, end - head * QPointF(std::cos(angle - spread), std::sin(angle - spread)),
        end - head * QPointF(std::cos(angle + spread), std::sin(angle + spread))};
    // The shaft's pen must go first, or it would outline the triangle and enlarge it by half a
    // stroke width.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(triangle, Qt::WindingFill);
}

void AnnotationPainter::drawBox(QPainter& painter, const AnnotationElement& e,
                                const QColor& color) const {
    const bool canvas = target_ == Target::canvas;
    QRectF box;
    if (canvas) {
        // The canvas takes the element's rectangle in its own units, without mapping it.
        const Rect r = e.boundingRect();
        box = QRectF(r.minX(), r.minY(), r.width(), r.height());
    } else {
        // A drag up or to the left gives a negative width or height, which normalized turns round:
        // (50, 40) to (10, 10) becomes a 40 by 30 box at (10, 10).
        box = QRectF(map(e.startPoint), map(e.endPoint)).normalized();
    }
    QPainterPath path;
    if (e.tool == AnnotationTool::oval) {
        path.addEllipse(box);
    } else {
        // Qt holds the radius to half the shorter side, so small boxes stay rounded boxes.
        const double radius = cornerRadius * scale_.s;
        path.addRoundedRect(box, radius, radius);
    }
    // Filled before the outline is stroked, so the outline lies on top. The pen is centred on the
    // path, so with a translucent colour its inner half shows denser over the fill.
    if (e.filled)
        painter.fillPath(path, color);
    painter.setPen(strokePen(color, e.strokeWidth * scale_.s, canvas ? Qt::FlatCap : Qt::RoundCap,
                             canvas ? Qt::MiterJoin : Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void AnnotationPainter::drawStroke(QPainter& painter, const AnnotationElement& e,
                                   const QColor& color) const {
    // A single point has no segment to stroke, so a mere tap leaves no mark.
    if (e.points.size() < 2)
        return;
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(e.points.size()));
    for (const Point& p : e.points)
        line << map(p);
    const bool highlighter = e.tool == AnnotationTool::highlighter;
    // A highlighter with stroke 4 at scale 2 is 4 * 2 * 3.5 = 28 wide; a pen with the same stroke
    // is 8.
    const double width = e.strokeWidth * scale_.s * (highlighter ? highlighterWidthFactor : 1);
    QColor ink = color;
    if (highlighter && target_ == Target::canvas) {
        // Multiplies the colour's own alpha instead of replacing it: an ink at 0.5 ends at 0.2.
        ink.setAlphaF(ink.alphaF() * static_cast<float>(highlighterOpacity));
        painter.setPen(strokePen(ink, width, Qt::FlatCap, Qt::MiterJoin));
    } else {
        if (highlighter) {
            // Multiplied into the image: it tints and darkens, never lightens.
            painter.setOpacity(highlighterOpacity);
            // With opaque yellow, white pixels become (1, 1, 0.6) and black ones stay black, so
            // dark text under the stroke remains readable.
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        }
        painter.setPen(strokePen(ink, width, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
}

void AnnotationPainter::drawBadge(QPainter& painter, const AnnotationElement& e,
                                  const QColor& color) const {
    const QPointF centre = map(e.startPoint);
    const double radius = badgeRadius * scale_.s;
    painter.setBrush(color);
    // The pen straddles the circle's edge: at scale 1 the white ring runs from radius 13 to 15.
    painter.setPen(strokePen(Qt::white, badgeOutline * scale_.s, Qt::FlatCap, Qt::MiterJoin));
    painter.drawEllipse(centre, radius, radius);

    painter.setFont(systemFont(badgeFontSize * scale_.s, QFont::Bold, painter.device()));
    painter.setPen(Qt::white);
    const QString number = QString::number(e.stepNumber);
    // The text box is twice as wide as the circle and shares its centre. Together with
    // TextDontClip this lets a long step number spill over the edge, still centred, instead of
    // being cut.
    const QRectF box(centre.x() - radius * 2, centre.y() - radius * 2, radius * 4, radius * 4);
    painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, number);
}

void AnnotationPainter::drawCallout(QPainter& painter, const AnnotationElement& e,
                                    const QColor& color) const {
    QString text = QString::fromStdString(e.text);
    if (text.isEmpty()) {
        // The placeholder is a hint for whoever is editing, so it must not reach the exported
        // image.
        if (target_ == Target::image)
            return;
        text = placeholderText;
    }
    const QFont font = systemFont(calloutFontSize * scale_.s, QFont::DemiBold, painter.device());
    painter.setFont(font);
    painter.setPen(color);
    const QPointF topLeft = map(e.startPoint);
    // Measured against the painter's own device, so the box has the size the text will have when
    // painted there. Line breaks in the text are kept, and no width limit is given, so long lines
    // are not wrapped.
    const QFontMetricsF metrics(font, painter.device());
    const QRectF box(topLeft, metrics.size(0, text));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void AnnotationPainter::drawPixelatePlaceholder(QPainter& painter,
                                                const AnnotationElement& e) const {
    const Rect r = e.boundingRect();
    const QRectF box(r.minX(), r.minY(), r.width(), r.height());
    // Black at alpha 89 of 255 dims the area while leaving the picture visible beneath. The box,
    // line width and dashes here do not follow the scale.
    painter.fillRect(box, QColor(0, 0, 0, qRound(0.35 * 255)));
    QPen dashed =
        strokePen(QColor(255, 255, 255, qRound(0.8 * 255)), 1.5, Qt::FlatCap, Qt::MiterJoin);
    // 4 / 1.5 pen widths times the pen's 1.5 gives dashes and gaps of 4 units. Changing the pen
    // width means changing both divisors as well.
    dashed.setDashPattern({4 / 1.5, 4 / 1.5}); // Qt counts dashes in pen widths
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
}

} // namespace tandle
