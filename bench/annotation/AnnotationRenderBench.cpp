// Rendering a 4000 x 3000 image shown at 800 x 600 points (scale 5) with ten marks and two
// redactions, as "Done & Copy" does; and the redaction pass on its own.

#include "bench/OffscreenBenchmarks.h"
#include "core/annotation/AnnotationRedaction.h"
#include "core/support/Uuid.h"
#include "tandle/annotation/ImageAnnotationRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <vector>

using namespace tandle;

namespace {

// Two benchmarks share one synthetic photo and one list of marks, both built before the timed
// loops so that their cost stays out of the figures. The first times a whole render into a new
// image; the second times the redaction pass, which writes into the pixels it is given and so gets
// a fresh copy each round.
constexpr int imageWidth = 4000;
constexpr int imageHeight = 3000;
constexpr Size shown{800, 600};

// Coordinates are in the points of `shown`, not in image pixels. Every tool gets the same style
// and step number, so both badges carry 1.
AnnotationElement mark(AnnotationTool tool, Point start, Point end) {
    AnnotationElement e;
    e.id = Uuid::generate();
    e.tool = tool;
    e.startPoint = start;
    e.endPoint = end;
    e.colorHex = "#FF3B30";
    e.strokeWidth = 4;
    e.stepNumber = 1;
    return e;
}

std::vector<AnnotationElement> tenMarksAndTwoRedactions() {
    std::vector<AnnotationElement> marks{
        mark(AnnotationTool::pixelate, {60, 60}, {260, 160}),
        mark(AnnotationTool::blur, {400, 300}, {600, 400}),
        mark(AnnotationTool::arrow, {100, 500}, {300, 350}),
        mark(AnnotationTool::arrow, {700, 100}, {500, 250}),
        mark(AnnotationTool::rectangle, {320, 40}, {520, 180}),
        mark(AnnotationTool::oval, {50, 250}, {250, 420}),
        mark(AnnotationTool::stepBadge, {330, 420}, {330, 420}),
        mark(AnnotationTool::stepBadge, {660, 480}, {660, 480}),
        mark(AnnotationTool::text, {420, 520}, {420, 520}),
    };
    // Relies on the text mark being last in the list above, and on running before the pen and
    // highlighter are appended.
    marks.back().text = "Check this value";
    auto pen = mark(AnnotationTool::pen, {600, 40}, {0, 0});
    auto highlighter = mark(AnnotationTool::highlighter, {40, 560}, {0, 0});
    // Gives each stroke 61 points: the pen zigzags from x 600 to 780 with y between 40 and 64, the
    // highlighter runs straight from x 40 to 640.
    for (int i = 0; i <= 60; ++i) {
        pen.points.push_back({600.0 + i * 3, 40.0 + (i % 7) * 4});
        highlighter.points.push_back({40.0 + i * 10, 560.0});
    }
    marks.push_back(pen);
    marks.push_back(highlighter);
    return marks;
}

QImage photo() {
    QImage image(imageWidth, imageHeight, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < imageHeight; ++y) {
        auto* row = image.scanLine(y);
        for (int x = 0; x < imageWidth; ++x) {
            // The casts keep the low eight bits, so the colours wrap into a varied pattern: x 100,
            // y 50 gives red 750 - 512 = 238.
            row[x * 4 + 0] = static_cast<uchar>(x * 7 + y);
            row[x * 4 + 1] = static_cast<uchar>(y * 3);
            row[x * 4 + 2] = static_cast<uchar>(x ^ y);
            // Full opacity makes premultiplied and plain colour values equal, so the channels
            // above need no scaling.
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

void BM_RenderTenMarksAndTwoRedactions(benchmark::State& state) {
    const QImage image = photo();
    const auto marks = tenMarksAndTwoRedactions();
    for (auto _ : state) {
        QImage out =
            ImageAnnotationRenderer::render(image, marks, Rect::make(20, 20, 760, 560), shown);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_RenderTenMarksAndTwoRedactions)->Unit(benchmark::kMillisecond);

void BM_RedactionPassAlone(benchmark::State& state) {
    const QImage image = photo();
    const auto marks = tenMarksAndTwoRedactions();
    const auto scale = AnnotationRenderGeometry::renderScale(imageWidth, imageHeight, shown);
    for (auto _ : state) {
        state.PauseTiming();
        // A deep copy, made while the clock is stopped: plain assignment would share the pixels,
        // and `bits()` would then duplicate all 48,000,000 bytes inside the timed part.
        QImage copy = image.copy();
        state.ResumeTiming();
        AnnotationRedaction::apply({copy.bits(), copy.width(), copy.height(), copy.bytesPerLine()},
                                   marks, scale);
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_RedactionPassAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tandle::bench::runOffscreenBenchmarks<QGuiApplication>(argc, argv);
}
