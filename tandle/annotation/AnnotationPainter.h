#pragma once

#include "core/annotation/AnnotationElement.h"
#include "core/annotation/AnnotationRenderGeometry.h"

#include <QColor>
#include <QFont>
#include <QPointF>

#include <string>

class QPainter;
class QPaintDevice;

namespace tandle {

// How the marks of an annotation are drawn with a QPainter, on the canvas (in canvas points) or
// into the exported image (in its pixels). The two agree at scale 1 except where the canvas is a
// preview: a short arrow vanishes at 2 points rather than 5, pixelate boxes show as a dashed
// placeholder, an empty callout reads "Note", and the highlighter is plainly translucent where
// the export multiplies, so that it never lightens the image.
class AnnotationPainter {
public:
    enum class Target { canvas, image };

    AnnotationPainter(Target target, AnnotationRenderGeometry::RenderScale scale);

    // Draws one mark; selection decorations are the canvas's own.
    void draw(QPainter& painter, const AnnotationElement& element) const;

    // The mark's colour, or red when its text names none (white for callouts).
    static QColor colorOf(const AnnotationElement& element);
    // `hex` read as Color::fromHex does, else the fallback.
    static QColor colorFromHex(const std::string& hex, const QColor& fallback);
    // The system font at a size in pixels of the device, fractions kept.
    static QFont systemFont(double pixelSize, QFont::Weight weight, const QPaintDevice* device);

    static inline const QString placeholderText = QStringLiteral("Note");

private:
    QPointF map(Point p) const;
    void drawArrow(QPainter& painter, const AnnotationElement& e, const QColor& color) const;
    void drawBox(QPainter& painter, const AnnotationElement& e, const QColor& color) const;
    void drawStroke(QPainter& painter, const AnnotationElement& e, const QColor& color) const;
    void drawBadge(QPainter& painter, const AnnotationElement& e, const QColor& color) const;
    void drawCallout(QPainter& painter, const AnnotationElement& e, const QColor& color) const;
    void drawPixelatePlaceholder(QPainter& painter, const AnnotationElement& e) const;

    Target target_;
    AnnotationRenderGeometry::RenderScale scale_;
};

} // namespace tandle
