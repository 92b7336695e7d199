/*
 * Renders the annotation canvas in a series of states and saves each as a picture. One scene
 * serves nearly all the shots, so its document and controller carry their state from one to the
 * next, and each step clears the selection or crop that the following shot must not show. The
 * narrow crop has a document and canvas of its own. A fake clock and a manual executor stand in
 * for real time and background work.
 */
#include "GalleryAnnotation.h"

#include "GalleryWindows.h"

#include "core/annotation/AnnotationDocument.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tandle/annotation/AnnotationCanvasView.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

namespace tandle::gallery {

namespace {

// Gives the fields that the marks share. The caller adds what a tool needs beyond them: a text, a
// path of points or another step number. Marks placed at a single spot pass the same point twice.
AnnotationElement mark(AnnotationTool tool, Point start, Point end, const char* color = "#FF3B30") {
    AnnotationElement e;
    e.id = Uuid::generate();
    e.tool = tool;
    e.startPoint = start;
    e.endPoint = end;
    e.colorHex = color;
    e.strokeWidth = 4;
    e.stepNumber = 1;
    return e;
}

// A window-like picture with text lines to draw over.
QImage screenshot() {
    // The same 640 by 400 as the size given to the canvas, so the marks' coordinates can be read
    // straight off this picture.
    QImage image(640, 400, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 640, 400);
    sky.setColorAt(0, QColor(0x6A9FD8));
    sky.setColorAt(1, QColor(0xC9A7E0));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(40, 30, 560, 340), QColor(0xF7F7F5));
    painter.fillRect(QRect(40, 30, 560, 28), QColor(0xE2E2DF));
    painter.setPen(QColor(0x333333));
    QFont font = QApplication::font();
    font.setPixelSize(14);
    painter.setFont(font);
    const char* lines[] = {"Invoice 2024-117", "Customer: Anna Müller", "IBAN DE89 3704 0044 0532",
                           "Total due: 1 240,00 €", "שלום — Привет — 你好"};
    // Baselines fall at 90, 132, 174, 216 and 258. The marks are placed by them: the blur spans
    // 120 to 150 over the second line, the rectangle 160 to 190 around the third and the
    // pixelation 205 to 235 over the fourth. Moving the text means moving those marks.
    int y = 90;
    for (const char* line : lines) {
        painter.drawText(70, y, QString::fromUtf8(line));
        y += 42;
    }
    return image;
}

// The order of the members matters: the executor takes the clock, the document takes both, and the
// canvas takes the document and executor. Each must exist before the next is built and outlive it.
struct AnnotationScene {
    FakeClock clock;
    ManualExecutor executor{&clock};
    AnnotationDocument document{clock, executor};
    AnnotationCanvasView canvas{document, executor, screenshot(), Size{640, 400}, [] {}};
    std::vector<AnnotationElement> marks;

    AnnotationScene() {
        // saveAnnotationShots picks marks by index (0 arrow, 1 rectangle, 2 oval, 7 text), so new
        // ones belong at the end.
        marks = {mark(AnnotationTool::arrow, {420, 260}, {300, 200}),
                 mark(AnnotationTool::rectangle, {60, 160}, {290, 190}),
                 mark(AnnotationTool::oval, {430, 60}, {580, 140}, "#0A84FF"),
                 mark(AnnotationTool::stepBadge, {320, 95}, {320, 95}),
                 mark(AnnotationTool::stepBadge, {310, 250}, {310, 250}),
                 mark(AnnotationTool::blur, {60, 120}, {300, 150}),
                 mark(AnnotationTool::pixelate, {60, 205}, {270, 235}),
                 mark(AnnotationTool::text, {440, 300}, {440, 300}, "#34C759")};
        // Index 4 is the second badge. The text is reached through back(), so this must run before
        // the highlighter and pen are appended.
        marks[4].stepNumber = 2;
        marks.back().text = "Pay before Friday ✅";
        auto highlighter = mark(AnnotationTool::highlighter, {70, 260}, {0, 0}, "#FFD60A");
        highlighter.points = {{70, 260}, {200, 262}, {250, 261}};
        auto pen = mark(AnnotationTool::pen, {480, 330}, {0, 0});
        // A zigzag of 24 points, 4 apart: x runs from 480 to 572 while y alternates between 334
        // and 346.
        for (int i = 0; i < 24; ++i)
            pen.points.push_back({480.0 + i * 4, 340.0 + (i % 2 ? 6 : -6)});
        marks.push_back(highlighter);
        marks.push_back(pen);
        for (const auto& e : marks)
            document.addElement(e);
        document.clearSelection();
        canvas.resize(canvas.sizeHint());
    }

    bool save(const QString& path) {
        // Handles what the last change queued, so that the grab shows the new state.
        QApplication::processEvents();
        visitWindow(canvas, path);
        return canvas.grab().save(path);
    }
};

// A picture narrower than the crop controls, on the ground around the canvas as the editor
// shows it: the controls reach past the picture's sides.
bool saveNarrowCropShot(const QString& path) {
    FakeClock clock;
    ManualExecutor executor{&clock};
    AnnotationDocument document{clock, executor};
    QWidget area;
    area.setAutoFillBackground(true);
    area.resize(360, 300);
    // A piece 120 wide, set at x 120 in an area 360 wide, leaves 120 of ground on either side for
    // the controls to reach into.
    QImage picture = screenshot().copy(40, 30, 120, 240);
    // The canvas is a child of the area but lives on the stack. Declared later, it is destroyed
    // first and leaves its parent, so the area does not delete it again.
    AnnotationCanvasView canvas{document, executor, picture, Size{120, 240}, [] {}, &area};
    canvas.move(120, 30);
    document.setCropRect(Rect::make(10, 40, 100, 120));
    area.show();
    QApplication::processEvents();
    visitWindow(area, path);
    return area.grab().save(path);
}

} // namespace

// A failed save adds one to the count and does not stop the shots after it.
int saveAnnotationShots(const QString& stem) {
    int failures = 0;
    AnnotationScene scene;
    failures += !scene.save(stem + "-annotation-marks.png");

    // The scene's list holds copies, but they keep the ids of the elements in the document, which
    // is what selection goes by.
    scene.document.selectElement(scene.marks[1].id);
    failures += !scene.save(stem + "-annotation-selected.png");
    scene.document.setSelection({scene.marks[0].id, scene.marks[2].id, scene.marks[7].id});
    failures += !scene.save(stem + "-annotation-group.png");

    scene.document.clearSelection();
    scene.document.activeTool.set(AnnotationTool::crop);
    scene.document.setCropRect(Rect::make(50, 80, 420, 220));
    failures += !scene.save(stem + "-annotation-crop.png");
    scene.document.cancelCrop();

    // 40 points left under the box: the controls go above it.
    scene.document.setCropRect(Rect::make(50, 120, 420, 240));
    failures += !scene.save(stem + "-annotation-crop-bottom.png");
    scene.document.cancelCrop();

    scene.document.activeTool.set(AnnotationTool::text);
    scene.canvas.controller().handleTap({90, 330}, false);
    scene.canvas.controller().setTextInputValue("Ask Anna");
    failures += !scene.save(stem + "-annotation-typing.png");
    // A callout in the bottom right corner keeps its field on the canvas.
    scene.canvas.controller().handleTap({630, 392}, false);
    // The tap lies 10 from the right edge and 8 from the bottom, so a text this long cannot fit to
    // the right of it.
    scene.canvas.controller().setTextInputValue("Due in 3 days, remind the client");
    failures += !scene.save(stem + "-annotation-typing-edge.png");
    return failures + !saveNarrowCropShot(stem + "-annotation-crop-narrow.png");
}

} // namespace tandle::gallery
