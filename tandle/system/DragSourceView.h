#pragma once

#include <QImage>
#include <QMimeData>
#include <QPointF>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tandle {

// What one drag carries: the data of its single item, the drag image and the size of the
// dragging frame, in points, that the image fills.
struct DragPayload {
    std::unique_ptr<QMimeData> mimeData;
    QImage image; // may be null: the drag shows no image
    QSize frame;
};

// How a drag ended: what the drop target did (IgnoreAction when the drag was cancelled or
// refused) and whether the target was one of this application's own widgets.
struct DragOutcome {
    DragOutcome(Qt::DropAction action = Qt::IgnoreAction, bool landedInApp = false)
        : action(action), landedInApp(landedInApp) {}
    Qt::DropAction action;
    bool landedInApp;
};

// Runs the platform's drag. `hotSpot` is the pointer's offset inside the frame.
using DragPerformer =
    std::function<DragOutcome(QWidget* source, DragPayload payload, QPoint hotSpot)>;

// A row overlay that turns a short press into a click and a press moved more than 3 points into
// a drag of the row's content, offered as a copy only. Main thread.
class DragSourceView : public QWidget {
public:
    static constexpr double dragThreshold = 3.0;

    explicit DragSourceView(QWidget* parent = nullptr);

    std::function<void(Qt::KeyboardModifiers)> onClick;
    std::function<void()> onDragBegan;
    std::function<void(bool accepted)> onEnded;
    // Called just before onEnded when the drop landed on one of our own windows (a search
    // field, a tab): nothing left the application.
    std::function<void()> onDroppedInApp;

    // Tests replace the platform's drag with a recorder.
    void setDragPerformer(DragPerformer performer) { performer_ = std::move(performer); }
    static DragOutcome performPlatformDrag(QWidget* source, DragPayload payload, QPoint hotSpot);

    // What the drag would carry now; none when there is nothing to drag.
    virtual std::optional<DragPayload> makeDrag() = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void beginDrag(QPointF pressInView);

    DragPerformer performer_ = performPlatformDrag;
    std::optional<QPointF> pressInWindow_; // set while a press may still become a click or drag
    QPointF pressInView_;
};

} // namespace tandle
