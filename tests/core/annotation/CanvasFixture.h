#pragma once

#include "AnnotationTestSupport.h"

#include "core/annotation/AnnotationCanvasController.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"

#include <gtest/gtest.h>

namespace annotation_test {

// A 400 x 300 canvas over a fresh document, driven by pointer events as the view sends them.
class CanvasFixture : public testing::Test {
protected:
    FakeClock clock;
    ManualExecutor executor{&clock};
    AnnotationDocument doc{clock, executor};
    AnnotationCanvasController canvas{doc, executor, Size{400, 300}};

    void click(Point p, bool additive = false) {
        canvas.press(p);
        canvas.release(p, additive);
    }
    // Press at `from`, move through each point, release at the last; then let the main queue
    // run as the event loop would.
    void drag(Point from, std::vector<Point> through, bool additive = false) {
        canvas.press(from);
        for (auto p : through)
            canvas.move(p, additive);
        canvas.release(through.empty() ? from : through.back(), additive);
        executor.runMain();
    }
    void drag(Point from, Point to, bool additive = false) {
        drag(from, std::vector{to}, additive);
    }

    AnnotationElement add(AnnotationElement e) {
        doc.addElement(e);
        return e;
    }
    std::size_t steps() const { return doc.undoStack().size(); }
};

} // namespace annotation_test
