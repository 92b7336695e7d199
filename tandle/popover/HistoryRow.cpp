/*
 * Shows one history item as a rounded card and passes pointer input on to the row actions. Each
 * setRow stores the new data, recomputes the colours, updates the header and rebuilds the body
 * below it only if its content changed. Hovers and clicks change nothing here directly: they go
 * out through env_.actions, and a new look arrives with a later setRow.
 */
#include "tandle/popover/HistoryRow.h"

#include "tandle/look/ThemePalette.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/HistoryRowHeader.h"
#include "tandle/popover/RowContextMenu.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tandle {

namespace {

constexpr qreal cornerRadius = 6;

// The parts of a presentation that change what the body holds, not only how it is painted.
bool sameBody(const RowPresentation& a, const RowPresentation& b) {
    // Hover, highlight and pick are left out on purpose, so they cost a repaint and not new
    // widgets. A field that the body builders come to depend on must be added here, or the body
    // keeps showing its old value.
    return a.expanded == b.expanded && a.showsMissingNotice == b.showsMissingNotice &&
           a.collapsedText == b.collapsedText && a.chips == b.chips &&
           a.needsExpandToggle == b.needsExpandToggle && a.showsActionLine == b.showsActionLine &&
           a.color == b.color;
}

} // namespace

HistoryRow::HistoryRow(RowEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(env), header_(new HistoryRowHeader(env.actions, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);
    column->addWidget(header_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void HistoryRow::setRow(const ClipboardItem& item, int number, const RowPresentation& row,
                        const ThemePalette& palette) {
    // Must be worked out before the assignments below, since afterwards old and new would compare
    // equal. built_ forces the first build even if the first item and presentation equal the
    // default ones.
    const bool rebuild = !built_ || !(item == item_) || !sameBody(row, row_);
    item_ = item;
    number_ = number;
    row_ = row;
    colors_ = rowColors(row.picked, row.highlighted, row.hovered, row.color, palette);
    QImage icon;
    if (env_.appIcon)
        icon = env_.appIcon(item);
    header_->setRow(item, row, palette, icon);
    if (rebuild)
        rebuildBody();
    update();
}

void HistoryRow::rebuildBody() {
    built_ = true;
    // Deleting the old body also deletes its children and takes it out of the layout, so a pointer
    // obtained earlier from preview() is invalid after a rebuild. On the first call body_ is null
    // and the delete does nothing.
    delete body_;
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    preview_ = makeRowPreview(item_, row_, env_, body_);
    column->addWidget(preview_);
    if (row_.showsMissingNotice)
        column->addWidget(makeMissingFileNotice(item_, env_, body_));
    if (row_.showsActionLine)
        column->addWidget(makeActionLine(item_, row_, env_, body_));
    static_cast<QVBoxLayout*>(layout())->addWidget(body_);
}

void HistoryRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke stays inside the card's edge.
    const qreal inset = colors_.borderWidth / 2;
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(card, colors_.fill);
    if (colors_.border.alpha() > 0) {
        QPainterPath edge;
        // The radius shrinks with the inset so the stroke follows the card's corner: a border 2
        // wide gives an inset of 1 and a radius of 5.
        edge.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                            cornerRadius - inset, cornerRadius - inset);
        painter.setPen(QPen(colors_.border, colors_.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(edge);
    }
}

void HistoryRow::enterEvent(QEnterEvent* event) {
    env_.actions.setHoveredRow(item_.id, true);
    QWidget::enterEvent(event);
}

void HistoryRow::leaveEvent(QEvent* event) {
    env_.actions.setHoveredRow(item_.id, false);
    QWidget::leaveEvent(event);
}

void HistoryRow::mousePressEvent(QMouseEvent* event) {
    // QWidget ignores a press by default, which would hand it to the parent; accepting it makes
    // this row receive the release.
    event->accept();
}

void HistoryRow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The release comes to the row that took the press even if the pointer has moved away, so
    // letting go outside the row cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const auto held = QGuiApplication::keyboardModifiers();
    env_.actions.handleRowClick(item_, held & Qt::ControlModifier, held & Qt::ShiftModifier);
}

void HistoryRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildMenu(rowContextMenu(item_, env_.actions), this);
    // popup() returns at once, so the menu has to outlive this function; it frees itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace tandle
