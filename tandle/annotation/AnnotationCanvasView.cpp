/*
 * Connects the canvas widget to its document and controller. Mouse events are turned into canvas
 * points and passed to the controller; change signals from it or the document lead to refresh(),
 * which places the crop controls and the text field and schedules a repaint. Those two overlays
 * normally live on the parent widget, so the canvas itself has to move, hide, reparent and delete
 * them.
 */
#include "tandle/annotation/AnnotationCanvasView.h"

#include "core/annotation/AnnotationCanvasLayout.h"
#include "tandle/annotation/CropControls.h"
#include "tandle/annotation/InlineCanvasTextField.h"
#include "tandle/look/ThemePalette.h"

#include <QMouseEvent>

#include <cmath>

namespace tandle {

namespace {

// Event positions are relative to the widget, which is as large as the shown picture, so they need
// no scaling.
Point canvasPoint(const QMouseEvent* event) {
    return {event->position().x(), event->position().y()};
}

// Shift, or Ctrl standing in for Command, adds to the selection.
bool isAdditive(const QMouseEvent* event) {
    return (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
}

Qt::CursorShape cursorFor(CanvasPointerShape shape) {
    switch (shape) {
    case CanvasPointerShape::arrow:
        return Qt::ArrowCursor;
    case CanvasPointerShape::crosshair:
        return Qt::CrossCursor;
    case CanvasPointerShape::openHand:
        return Qt::OpenHandCursor;
    case CanvasPointerShape::closedHand:
        return Qt::ClosedHandCursor;
    case CanvasPointerShape::resizeLeftRight:
        return Qt::SizeHorCursor;
    case CanvasPointerShape::resizeUpDown:
        return Qt::SizeVerCursor;
    }
    return Qt::ArrowCursor;
}

// Rounded up so that a fraction is not cut off: a width of 300.2 needs 301.
QSize pixelSizeOf(Size size) {
    return {static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height))};
}

} // namespace

AnnotationCanvasView::AnnotationCanvasView(AnnotationDocument& document, Executor& executor,
                                           QImage image, Size displaySize,
                                           std::function<void()> onApplyCrop, QWidget* parent)
    : QWidget(parent), document_(document), controller_(document, executor, displaySize),
      image_(std::move(image)), displaySize_(displaySize), onApplyCrop_(std::move(onApplyCrop)),
      cropControls_(new CropControls(parent ? parent : this)),
      textField_(new InlineCanvasTextField(
          [this](Point anchor, Size size) {
              // Reads displaySize_ at each call, so the field follows a size set later by
              // setImage.
              return overlayGeometry(
                  AnnotationCanvasLayout::inlineTextFieldFrame(anchor, size, displaySize_));
          },
          parent ? parent : this)) {
    // Without tracking, Qt sends moves only while a button is held, and the pointer shape could
    // not change on hover.
    setMouseTracking(true);
    setFixedSize(pixelSizeOf(displaySize_));
    cropControls_->hide();
    textField_->hide();

    QObject::connect(cropControls_->applyButton(), &QAbstractButton::clicked, this, [this] {
        if (onApplyCrop_)
            onApplyCrop_();
    });
    QObject::connect(cropControls_->cancelButton(), &QAbstractButton::clicked, this,
                     [this] { document_.cancelCrop(); });
    textField_->onCommit = [this] {
        // Ending an edit with no callout being typed does nothing. The id is a copy, so it stays
        // valid while the commit changes the controller.
        if (const auto id = controller_.textInputId())
            controller_.commitText(*id);
    };
    // textEdited reports the user's edits but not setText, so the text written back by
    // syncTextField does not come round again.
    QObject::connect(textField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        controller_.setTextInputValue(text.toStdString());
    });

    const auto redraw = [this](const auto&) { refresh(); };
    connections_.push_back(document_.elements.changed.connect(redraw));
    connections_.push_back(document_.selectedElementIds.changed.connect(redraw));
    connections_.push_back(document_.cropRect.changed.connect(redraw));
    connections_.push_back(controller_.changed.connect([this] { refresh(); }));
    refresh();
}

AnnotationCanvasView::~AnnotationCanvasView() {
    // On the parent, they would outlive the canvas they call back.
    if (cropControls_->parent() != this)
        delete cropControls_;
    // Deleting a widget removes it from its parent's children. Overlays that belong to the canvas
    // are left to QWidget's destructor.
    if (textField_->parent() != this)
        delete textField_;
}

void AnnotationCanvasView::setImage(QImage image, Size displaySize) {
    image_ = std::move(image);
    displaySize_ = displaySize;
    controller_.setDisplaySize(displaySize);
    // Both caches must go: shownImage() compares sizes only and would keep the old picture if the
    // new one has the same pixel size.
    shown_ = QImage();
    blurred_ = QImage();
    setFixedSize(pixelSizeOf(displaySize_));
    refresh();
}

QSize AnnotationCanvasView::sizeHint() const {
    return pixelSizeOf(displaySize_);
}

QWidget* AnnotationCanvasView::overlayHost() {
    return parentWidget() ? parentWidget() : this;
}

// With the canvas at (20, 10) in its parent, a frame at (5, 5) goes to (25, 15) and is then moved
// inside the parent if needed. The position is rounded to the nearest point, but the size is
// rounded up so the content is not clipped. When the canvas is its own host the frame is used
// without shifting.
QRect AnnotationCanvasView::overlayGeometry(const Rect& frame) {
    Rect placed = frame;
    if (QWidget* host = overlayHost(); host != this) {
        placed.origin.x += x();
        placed.origin.y += y();
        placed = AnnotationCanvasLayout::keptWithin(
            placed, Rect::make(0, 0, host->width(), host->height()));
    }
    return {
        static_cast<int>(std::lround(placed.minX())), static_cast<int>(std::lround(placed.minY())),
        static_cast<int>(std::ceil(placed.width())), static_cast<int>(std::ceil(placed.height()))};
}

bool AnnotationCanvasView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        for (QWidget* overlay :
             {static_cast<QWidget*>(cropControls_), static_cast<QWidget*>(textField_)}) {
            // setParent hides a widget, so its own hidden flag is read first and put back
            // afterwards.
            const bool hidden = overlay->isHidden();
            overlay->setParent(overlayHost());
            overlay->setHidden(hidden);
        }
        refresh();
        break;
    case QEvent::Move:
    case QEvent::Show:
        // Overlays on the parent do not move along with the canvas and were hidden with it, so
        // both events place them afresh.
        refresh();
        break;
    case QEvent::Hide:
        // Beside the canvas they would stay on screen without it.
        if (overlayHost() != this) {
            cropControls_->hide();
            textField_->hide();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

QColor AnnotationCanvasView::accent() const {
    // The desktop's own accent, whichever theme the panels wear.
    return ThemePalette(AppTheme::systemClassic, ThemePalette::colorScheme(palette())).accent();
}

// update() only queues a paint, so several changes in a row cost one repaint.
void AnnotationCanvasView::refresh() {
    syncCropControls();
    syncTextField();
    update();
}

void AnnotationCanvasView::syncCropControls() {
    const auto& box = document_.cropRect();
    if (!AnnotationCanvasLayout::showsCropOverlay(box)) {
        cropControls_->hide();
        return;
    }
    // The label gets the picture's real pixels as well as the display size, because the box is in
    // canvas points.
    const Size pixels{static_cast<double>(image_.width()), static_cast<double>(image_.height())};
    cropControls_->setSizeText(
        QString::fromStdString(AnnotationCanvasLayout::cropSizeLabel(*box, pixels, displaySize_)));
    cropControls_->setAccent(accent());
    cropControls_->setKeysEnabled(!controller_.textInputId());
    // Asked for after the label is set, since the text can change the size needed.
    const QSize size = cropControls_->sizeHint();
    cropControls_->setGeometry(overlayGeometry(AnnotationCanvasLayout::cropControlsFrame(
        *box, displaySize_,
        {static_cast<double>(size.width()), static_cast<double>(size.height())})));
    // Raised only when they appear, so later refreshes leave the stacking alone.
    if (!cropControls_->isVisible()) {
        cropControls_->show();
        cropControls_->raise();
    }
}

void AnnotationCanvasView::syncTextField() {
    const auto& id = controller_.textInputId();
    const AnnotationElement* callout = id ? document_.element(*id) : nullptr;
    if (!callout) {
        // Gone with its callout (an undo, say); the typing itself ends at the next commit.
        textField_->hide();
        return;
    }
    const QString value = QString::fromStdString(controller_.textInputValue());
    // Writing an equal text would still move the cursor to the end and drop the field's undo
    // history on every keystroke.
    if (textField_->text() != value)
        textField_->setText(value);
    textField_->present(callout->startPoint, callout->colorHex, accent());
    // Focus is taken when the field appears, not on each refresh, which would pull it back from
    // wherever the user went.
    if (!textField_->isVisible()) {
        textField_->show();
        textField_->raise();
        textField_->setFocus(Qt::OtherFocusReason);
    }
}

void AnnotationCanvasView::showPointerShape() {
    setCursor(cursorFor(controller_.pointerShape()));
}

void AnnotationCanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Marks a drag that began here with the left button; moves and the release reach the
    // controller as a drag only while it is set.
    pressed_ = true;
    controller_.press(canvasPoint(event));
    // Comes after press(), so the shape can reflect the drag just started.
    controller_.updateCursor(canvasPoint(event));
    showPointerShape();
}

void AnnotationCanvasView::mouseMoveEvent(QMouseEvent* event) {
    const Point p = canvasPoint(event);
    if (pressed_)
        controller_.move(p, isAdditive(event));
    controller_.updateCursor(p);
    showPointerShape();
}

void AnnotationCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    // A release whose press was not taken here goes to the base class, so the controller sees
    // releases only after a press.
    if (event->button() != Qt::LeftButton || !pressed_)
        return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    const Point p = canvasPoint(event);
    controller_.release(p, isAdditive(event));
    controller_.updateCursor(p);
    showPointerShape();
}

void AnnotationCanvasView::leaveEvent(QEvent* event) {
    // Qt keeps sending moves to the pressed widget even outside it, so the shape stays until the
    // drag ends. Otherwise nullopt tells the controller that the pointer is gone.
    if (!pressed_) {
        controller_.updateCursor(std::nullopt);
        showPointerShape();
    }
    QWidget::leaveEvent(event);
}

} // namespace tandle
