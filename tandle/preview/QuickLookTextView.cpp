#include "tandle/preview/QuickLookTextView.h"

#include "tandle/presentation/LazyTextView.h"

#include <QEvent>
#include <QFontDatabase>
#include <QScrollBar>

namespace tandle {

QuickLookTextView::QuickLookTextView(QWidget* parent)
    : QScrollArea(parent), lines_(new LazyTextView(LazyTextView::Wrap::words)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    lines_->setFont(font);
    lines_->setMargin(10);
    lines_->setLineSpacing(lineSpacing);
    // The text colour of a text view, on no background of its own.
    lines_->setForegroundRole(QPalette::Text);
    lines_->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(lines_);
    setWidget(lines_);
    lines_->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    verticalScrollBar()->setSingleStep(20);
    // The reckoned height is corrected once the part in view is laid out.
    connect(lines_, &LazyTextView::extentChanged, this, [this] { fitLines(); });
    fitLines();
}

void QuickLookTextView::setText(const QString& text) {
    if (text == lines_->text())
        return;
    lines_->setText(text);
    verticalScrollBar()->setValue(0);
    fitLines();
}

const QString& QuickLookTextView::text() const {
    return lines_->text();
}

// The viewport narrows when the scroll bar appears: the text wraps at its new width.
bool QuickLookTextView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize)
        fitLines();
    return QScrollArea::viewportEvent(event);
}

// The text takes the viewport's width, wraps there, and is as tall as it then is; at least as
// tall as the viewport, so a click below a short text still reaches it.
void QuickLookTextView::fitLines() {
    const int width = viewport()->width();
    if (lines_->width() != width)
        lines_->resize(width, lines_->height());
    lines_->resize(width, std::max(lines_->contentHeight(), viewport()->height()));
}

} // namespace tandle
