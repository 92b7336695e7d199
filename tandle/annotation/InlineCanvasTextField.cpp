/*
 * Sizes, places and paints the line edit in which a callout's text is typed. present() stores the
 * anchor and the colours, then fitToText() measures the text and asks the owner's placement
 * function for the rectangle. Each later text change repeats that fit from the stored anchor. The
 * ground and the outline are painted here, beneath what QLineEdit draws.
 */
#include "tandle/annotation/InlineCanvasTextField.h"

#include "core/annotation/AnnotationCanvasLayout.h"
#include "tandle/annotation/AnnotationPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace tandle {

namespace {

constexpr double fieldFontSize = 14;
constexpr int padX = 6;
constexpr int padY = 3;
constexpr double outlineWidth = 1.5;
constexpr double fieldCornerRadius = 4;
// Room for the caret after the last character.
constexpr double caretRoom = 4;

} // namespace

InlineCanvasTextField::InlineCanvasTextField(Placement placement, QWidget* parent)
    : QLineEdit(parent), placement_(std::move(placement)) {
    setFrame(false);
    setPlaceholderText(placeholder);
    setFont(AnnotationPainter::systemFont(fieldFontSize, QFont::DemiBold, this));
    setTextMargins(padX, padY, padX, padY);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette colours = palette();
    // QLineEdit paints after the ground and outline, so an opaque base colour would cover them.
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    setCursor(Qt::IBeamCursor);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (onCommit)
            onCommit();
    });
    connect(this, &QLineEdit::textChanged, this, [this] { fitToText(); });
}

void InlineCanvasTextField::present(Point position, const std::string& colorHex,
                                    const QColor& accent) {
    position_ = position;
    accent_ = accent;
    QPalette colours = palette();
    colours.setColor(QPalette::Text, AnnotationPainter::colorFromHex(colorHex, Qt::white));
    setPalette(colours);
    fitToText();
}

void InlineCanvasTextField::fitToText() {
    const QFontMetricsF metrics(font());
    // An empty field is measured by its placeholder, so the hint has room before the first key.
    const QString shown = text().isEmpty() ? placeholderText() : text();
    const double ideal = metrics.horizontalAdvance(shown) + 2 * padX + caretRoom;
    // Rounded up so that no fraction of a pixel is cut off: a text height of 16.4 gives 17 + 6 + 2
    // = 25.
    const Size size{std::ceil(AnnotationCanvasLayout::inlineTextFieldWidth(ideal)),
                    std::ceil(metrics.height()) + 2 * padY + 2};
    setGeometry(placement_(position_, size));
}

void InlineCanvasTextField::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QLineEdit opens its own, as a widget takes one
        // painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the path, so an inset of 0.75 keeps the 1.5 wide outline inside
        // the widget.
        const double inset = outlineWidth / 2;
        const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        painter.setBrush(QColor(0, 0, 0, qRound(0.15 * 255)));
        painter.setPen(QPen(accent_, outlineWidth));
        painter.drawRoundedRect(frame, fieldCornerRadius, fieldCornerRadius);
    }
    QLineEdit::paintEvent(event);
}

} // namespace tandle
