/*
 * Shared ground for the annotation view tests: builders for marks and plain images, and a fixture
 * that puts a canvas over a document in a real window. The pointer helpers turn canvas points into
 * mouse events and then run the manual executor's queue, so deferred work is done when they
 * return. Call shown() before sending events or grabbing pixels.
 */
#pragma once

#include "core/annotation/AnnotationDocument.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tandle/annotation/AnnotationCanvasView.h"

#include <QColor>
#include <QImage>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace annotation_view_test {

using namespace tandle;

// Each call makes a new id, so two marks with equal arguments stay distinct in a selection.
inline AnnotationElement mark(AnnotationTool tool, Point start, Point end,
                              std::string colorHex = "#FF0000", double strokeWidth = 4) {
    AnnotationElement e;
    e.id = Uuid::generate();
    e.tool = tool;
    e.startPoint = start;
    e.endPoint = end;
    e.colorHex = std::move(colorHex);
    e.strokeWidth = strokeWidth;
    e.stepNumber = 1;
    return e;
}

inline AnnotationElement stroke(AnnotationTool tool, std::vector<Point> points,
                                std::string colorHex, double strokeWidth = 4) {
    // `points` must not be empty: its first point becomes the start. It is read here, before the
    // next line moves the list away.
    AnnotationElement e = mark(tool, points.front(), {0, 0}, std::move(colorHex), strokeWidth);
    e.points = std::move(points);
    return e;
}

inline QImage filledImage(int width, int height, const QColor& color) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

// A canvas of 400 x 300 points over a white image of the same pixels, shown in its own window,
// with a fresh document; the pointer is driven by real mouse events.
struct CanvasFixture {
    // The canvas is declared last and so destroyed first, while the document and executor it was
    // given still exist.
    FakeClock clock;
    ManualExecutor executor{&clock};
    AnnotationDocument document{clock, executor};
    int applied = 0;
    std::unique_ptr<AnnotationCanvasView> canvas;

    explicit CanvasFixture(QImage image = filledImage(400, 300, Qt::white),
                           Size displaySize = {400, 300}) {
        canvas = std::make_unique<AnnotationCanvasView>(document, executor, std::move(image),
                                                        displaySize, [this] { ++applied; });
        canvas->show();
        canvas->activateWindow();
    }

    bool shown() { return QTest::qWaitForWindowExposed(canvas.get()); }

    static QPoint at(Point p) { return {qRound(p.x), qRound(p.y)}; }

    void click(Point p, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(canvas.get(), Qt::LeftButton, modifiers, at(p));
        executor.runMain();
    }
    // Press, move through the points, release at the last; then the main queue runs, as the
    // event loop would run it after the release.
    void drag(Point from, std::vector<Point> through, Qt::KeyboardModifiers modifiers = {}) {
        // `through` needs at least one point, since the release happens at its last.
        QTest::mousePress(canvas.get(), Qt::LeftButton, modifiers, at(from));
        for (const Point& p : through)
            QTest::mouseMove(canvas.get(), at(p));
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, modifiers, at(through.back()));
        executor.runMain();
    }
    void drag(Point from, Point to, Qt::KeyboardModifiers modifiers = {}) {
        // The point half way gives the canvas two moves, as in a real drag: {40, 30} to {240, 180}
        // passes {140, 105}.
        const Point middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
        drag(from, std::vector<Point>{middle, to}, modifiers);
    }
    void hover(Point p) { QTest::mouseMove(canvas.get(), at(p)); }

    // RGB32 makes each pixel opaque, so it can be compared directly with a qRgb value.
    QImage grab() { return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    const std::vector<AnnotationElement>& elements() const { return document.elements(); }
};

} // namespace annotation_view_test
