/*
 * Shows a read-only text and turns a drag over it into a text payload. The scroll area holds one
 * inner view and passes each Contents on to it: the shown text, the font, what a drag carries and
 * the callbacks. The inner view measures and paints the text itself, and picks the content when a
 * drag is made: the large read first, then the full text, then the shown text.
 */
#include "tandle/popover/PopoverTextView.h"

#include "tandle/system/TextDragSource.h"

#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

namespace tandle {

namespace {

// Measuring and painting share these flags; if they differed, the text would wrap differently from
// the height reserved for it.
constexpr int textFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

} // namespace

DraggableTextView::DraggableTextView(QWidget* parent) : DragSourceView(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void DraggableTextView::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

int DraggableTextView::heightForWidth(int width) const {
    // Plain text only: drawText never interprets markup.
    return fontMetrics()
        .boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), textFlags, text_)
        .height();
}

QSize DraggableTextView::sizeHint() const {
    return {300, heightForWidth(300)};
}

void DraggableTextView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), textFlags, text_);
}

std::optional<DragPayload> DraggableTextView::makeDrag() {
    // An empty shown text, or a largeText that gives no read, falls through to fullText below.
    if (largeText && !text_.isEmpty())
        if (auto late = largeText()) {
            DragPayload payload;
            payload.mimeData = lateTextMimeData(std::move(*late), text_);
            // The picture comes from the first 500 UTF-16 units of the shown text, since the
            // complete text may still be loading.
            payload.image =
                TextDragSource::makeDragImage(text_.left(500), palette(), devicePixelRatioF());
            payload.frame = TextDragSource::cardSize;
            return payload;
        }
    const QString payloadText = fullText ? *fullText : text_;
    if (payloadText.isEmpty())
        return std::nullopt;
    DragPayload payload;
    payload.mimeData = std::make_unique<QMimeData>();
    payload.mimeData->setText(payloadText);
    payload.image =
        TextDragSource::makeDragImage(payloadText.left(500), palette(), devicePixelRatioF());
    payload.frame = TextDragSource::cardSize;
    return payload;
}

ScrollableTextView::ScrollableTextView(const Contents& contents, QWidget* parent)
    : QScrollArea(parent), view_(new DraggableTextView) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    // No background of its own: the row's card shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(view_);
    view_->setAutoFillBackground(false); // setWidget turns it on
    update(contents);
}

void ScrollableTextView::update(const Contents& contents) {
    view_->setText(contents.text);
    // Without a full text the shown one takes its place, so a value from an earlier update can't
    // linger and be dragged.
    view_->fullText = contents.fullText ? contents.fullText : std::optional<QString>(contents.text);
    view_->largeText = contents.largeText;
    if (view_->font() != contents.font)
        view_->setFont(contents.font);
    view_->onClick = contents.onClick;
    view_->onDragBegan = contents.onDragBegan;
    view_->onEnded = contents.onEnded;
    view_->onDroppedInApp = contents.onDroppedInApp;
}

} // namespace tandle
