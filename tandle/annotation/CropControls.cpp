/*
 * Draws the controls of a crop box: a dark capsule with the size text on top and a centred row of
 * two capsule buttons under it. The size hint, the resize handler and the painting take the
 * capsule's size from labelSize, so text, buttons and widget fit together. A new size text resizes
 * the widget to its hint, and that resize places the buttons. What a click does is left to the
 * owner, who gets the buttons through accessors.
 */
#include "tandle/annotation/CropControls.h"

#include "tandle/annotation/AnnotationPainter.h"
#include "tandle/look/SymbolIcons.h"

#include <QFontMetricsF>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tandle {

namespace {

constexpr double labelFontSize = 11;
constexpr double symbolSize = 11;
constexpr double iconGap = 4;
constexpr int buttonPadX = 8;
constexpr int buttonPadY = 4;
constexpr double labelPadX = 7;
constexpr double labelPadY = 3;
constexpr int stackSpacing = 6;
constexpr int rowSpacing = 8;

// Opacity runs from 0 to 1 and is rounded to Qt's alpha of 0 to 255: 0.55 gives 140.25, so 140.
QColor blackAt(double opacity) {
    return QColor(0, 0, 0, qRound(opacity * 255));
}

// Digits of one width keep the capsule from changing its width while the number of digits stays
// the same.
QFont labelFont(const QWidget* widget) {
    QFont font = AnnotationPainter::systemFont(labelFontSize, QFont::DemiBold, widget);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    return font;
}

void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& fill) {
    const double radius = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
}

} // namespace

CropCapsuleButton::CropCapsuleButton(const QString& symbol, const QString& title,
                                     QFont::Weight weight, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), fill_(blackAt(0.55)) {
    // Setting a button's text also resets its shortcut, so a title changed later would need
    // setKeysEnabled to run again.
    setText(title);
    setFont(AnnotationPainter::systemFont(labelFontSize, weight, this));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void CropCapsuleButton::setFill(const QColor& fill) {
    fill_ = fill;
    update();
}

QSize CropCapsuleButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double width = symbolSize + iconGap + metrics.horizontalAdvance(text()) + 2 * buttonPadX;
    const double height = std::max(metrics.height(), symbolSize) + 2 * buttonPadY;
    // Rounded up, so a fractional text width does not cut the end of the title.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void CropCapsuleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillCapsule(painter, rect(), isDown() ? fill_.darker(120) : fill_);
    const QRectF icon(buttonPadX, (height() - symbolSize) / 2, symbolSize, symbolSize);
    SymbolIcons::paint(painter, icon, symbol_, Qt::white);
    painter.setFont(font());
    painter.setPen(Qt::white);
    const QRectF title(icon.right() + iconGap, 0, width() - icon.right() - iconGap, height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, text());
}

CropControls::CropControls(QWidget* parent)
    : QWidget(parent),
      apply_(new CropCapsuleButton(QStringLiteral("checkmark"), QStringLiteral("Apply (↵)"),
                                   QFont::DemiBold, this)),
      cancel_(new CropCapsuleButton(QStringLiteral("xmark"), QStringLiteral("Cancel (Esc)"),
                                    QFont::Medium, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setKeysEnabled(true);
}

void CropControls::setSizeText(const QString& text) {
    if (text == sizeText_)
        return;
    sizeText_ = text;
    updateGeometry();
    // A changed size reaches resizeEvent, which moves the buttons; when the new text needs the
    // same size, no resize follows and the update below repaints it.
    resize(sizeHint());
    update();
}

void CropControls::setAccent(const QColor& accent) {
    apply_->setFill(accent);
}

void CropControls::setKeysEnabled(bool enabled) {
    apply_->setShortcut(enabled ? QKeySequence(Qt::Key_Return) : QKeySequence());
    cancel_->setShortcut(enabled ? QKeySequence(Qt::Key_Escape) : QKeySequence());
}

QSizeF CropControls::labelSize() const {
    const QFontMetricsF metrics(labelFont(this));
    return {metrics.horizontalAdvance(sizeText_) + 2 * labelPadX, metrics.height() + 2 * labelPadY};
}

QSize CropControls::sizeHint() const {
    const QSize a = apply_->sizeHint();
    const QSize c = cancel_->sizeHint();
    const QSizeF label = labelSize();
    const double rowWidth = a.width() + rowSpacing + c.width();
    const double width = std::max(rowWidth, label.width());
    const double height = label.height() + stackSpacing + std::max(a.height(), c.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void CropControls::resizeEvent(QResizeEvent*) {
    const QSize a = apply_->sizeHint();
    const QSize c = cancel_->sizeHint();
    // The label's height is rounded up here, while sizeHint rounds the whole sum. They agree
    // because the other parts are whole numbers: a label of 19.2, the gap of 6 and buttons 24 high
    // give a top of 26 and a bottom of 50, and the hint is 49.2 rounded up to 50.
    const int top = static_cast<int>(std::ceil(labelSize().height())) + stackSpacing;
    // Centres the row: buttons 80 and 90 wide with the gap of 8 take 178, so a width of 200 leaves
    // 11 on the left.
    const int left = (width() - (a.width() + rowSpacing + c.width())) / 2;
    apply_->setGeometry(left, top, a.width(), a.height());
    cancel_->setGeometry(left + a.width() + rowSpacing, top, c.width(), c.height());
}

void CropControls::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = labelSize();
    const QRectF capsule((width() - size.width()) / 2, 0, size.width(), size.height());
    fillCapsule(painter, capsule, blackAt(0.65));
    painter.setFont(labelFont(this));
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, sizeText_);
}

} // namespace tandle
