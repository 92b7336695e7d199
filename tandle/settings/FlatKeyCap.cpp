/*
 * Draws one rounded, clickable key cap that stays out of the keyboard focus chain. lookFor reduces
 * four state flags to one look, and setCap stores that look with the text and asks for a new
 * layout and a repaint. paintEvent then turns the stored look into colours. sizeHint and
 * paintEvent take the same font from capFont, so the cap is measured with the glyphs it draws.
 */
#include "tandle/settings/FlatKeyCap.h"

#include "tandle/look/Shade.h"
#include "tandle/settings/SettingsForm.h"

#include <QPainter>
#include <QPainterPath>

namespace tandle {

namespace {

constexpr qreal horizontalPadding = 7;
constexpr qreal verticalPadding = 2.5;
constexpr qreal cornerRadius = 6;

struct CapColours {
    QColor text;
    QColor fill;
    QColor border;
    qreal borderWidth;
};

} // namespace

FlatKeyCap::FlatKeyCap(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setText(QStringLiteral(" "));
}

// Order decides when flags overlap: refused with recording gives recording, while finished with
// recording gives finished. Hover counts only when the other three are off.
FlatKeyCap::Look FlatKeyCap::lookFor(bool isRecording, bool isHovered, bool isFinished,
                                     bool isRefused) {
    if (isRefused && !isRecording)
        return Look::refused;
    if (isFinished)
        return Look::finished;
    if (isRecording)
        return Look::recording;
    return isHovered ? Look::hovered : Look::rest;
}

void FlatKeyCap::setCap(const QString& text, Look look) {
    // An empty cap still shows as a cap.
    const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
    // Runs after the substitution above, so an empty text and a single space count as the same
    // cap.
    if (shown == this->text() && look == look_)
        return;
    look_ = look;
    setText(shown);
    // Takes the caller's text, so an empty cap does not pass the padding space on as its name.
    setAccessibleName(text);
    updateGeometry();
    // A change of look alone leaves the button's text unchanged, so setText cannot be relied on
    // for the repaint.
    update();
}

QFont FlatKeyCap::capFont() const {
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    return f;
}

QSize FlatKeyCap::sizeHint() const {
    const QFontMetricsF metrics(capFont());
    const qreal w = metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    const qreal h = metrics.height() + 2 * verticalPadding;
    // Text 20.3 wide needs 20.3 + 14 = 34.3 and rounds up to 35; text 8 wide needs 22 and gets the
    // minimum of 30.
    return QSize(qMax(minimumWidth, qCeil(w)), qMax(minimumHeight, qCeil(h)));
}

void FlatKeyCap::paintEvent(QPaintEvent*) {
    const QColor primary = settings_form::primary(*this);
    const QColor accent = settings_form::accent(*this);
    const QColor green(0x34, 0xc7, 0x59);
    const QColor red(0xff, 0x3b, 0x30);
    // These are the colours at rest, which is why that case below changes nothing.
    CapColours c{primary, withOpacity(primary, 0.05), withOpacity(primary, 0.12), 1};
    switch (look_) {
    case Look::refused:
        c = {red, withOpacity(red, 0.12), withOpacity(red, 0.6), 1.5};
        break;
    case Look::finished:
        c = {green, withOpacity(green, 0.12), withOpacity(green, 0.6), 1.5};
        break;
    case Look::recording:
        c = {accent, withOpacity(accent, 0.12), accent, 1.5};
        break;
    case Look::hovered:
        c = {primary, withOpacity(primary, 0.09), withOpacity(primary, 0.24), 1};
        break;
    case Look::rest:
        break;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cap = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.fill);
    painter.drawRoundedRect(cap, cornerRadius, cornerRadius);
    // The border lies inside the outline.
    const qreal inset = c.borderWidth / 2;
    // A pen is centred on its path: a 1.5 border moves in by 0.75 and its radius drops to 5.25, so
    // its outer edge meets the fill's edge.
    painter.setPen(QPen(c.border, c.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(cap.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);
    painter.setPen(c.text);
    painter.setFont(capFont());
    painter.drawText(cap, Qt::AlignCenter, text());
}

} // namespace tandle
