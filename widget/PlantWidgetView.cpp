/*
 * Shows the scene in a window of fixed size and turns mouse input into window moves and a removal
 * request. A drag runs from the press, which stores the grip, through the moves to the release,
 * which clears it. Moves and removal leave as signals, and the receiver acts on them.
 */
#include "widget/PlantWidgetView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace tandle::widget {

PlantWidgetView::PlantWidgetView(std::function<QTimeZone()> zone, QWidget* parent)
    : QWidget(parent), zone_(std::move(zone)), menu_(new QMenu(this)) {
    setFixedSize(PlantScene::side, PlantScene::side);
    // The gradient covers the whole widget, so Qt needn't clear it before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QAction* remove = menu_->addAction(removeTitle());
    remove->setObjectName(QStringLiteral("removeWidget"));
    connect(remove, &QAction::triggered, this, &PlantWidgetView::removeRequested);
}

void PlantWidgetView::setEntry(const PlantEntry& entry) {
    entry_ = entry;
    update();
}

void PlantWidgetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    scene_.paint(painter, QRectF(rect()), look());
}

void PlantWidgetView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // With the window at (500, 300) and the pointer at (510, 320) the grip is (10, 20); a pointer
    // at (530, 325) then puts the window at (520, 305).
    grab_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void PlantWidgetView::mouseMoveEvent(QMouseEvent* event) {
    if (grab_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *grab_);
}

void PlantWidgetView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        grab_.reset();
}

void PlantWidgetView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A child widget's position is relative to its parent, so only a window reports one.
    if (isWindow())
        emit moved(frameGeometry().topLeft());
}

void PlantWidgetView::contextMenuEvent(QContextMenuEvent* event) {
    menu_->popup(event->globalPos());
    event->accept();
}

} // namespace tandle::widget
