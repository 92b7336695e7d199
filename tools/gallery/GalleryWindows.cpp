/*
 * Draws a live window, with the popups open over it, into one image file, and offers the window to
 * an optional callback beforehand. A single visitor is shared by all callers: setWindowVisitor
 * replaces it, and an empty one turns the hook off. saveWindow lets events settle, calls the
 * visitor and only then measures and paints, so anything the visitor changes shows in the picture.
 */
#include "GalleryWindows.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <vector>

namespace tandle::gallery {

namespace {

WindowVisitor& visitor() {
    static WindowVisitor shared;
    return shared;
}

} // namespace

void setWindowVisitor(WindowVisitor visitor) {
    gallery::visitor() = std::move(visitor);
}

void visitWindow(QWidget& window, const QString& picture) {
    if (visitor())
        visitor()(window, picture);
}

bool saveWindow(QWidget& window, const QString& path) {
    // Handling an event may post another, such as a layout after a show, so one pass might not be
    // enough.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    visitWindow(window, path);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    QRect canvas = window.rect();
    std::vector<QWidget*> popups;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() == Qt::Popup) {
            popups.push_back(widget);
            // The canvas is in window coordinates: with the window at (400, 200), a popup at (500,
            // 300) is added at (100, 100). One left of or above the window makes the canvas start
            // below zero.
            canvas |= widget->geometry().translated(-origin);
        }
    canvas.adjust(-12, -12, 12, 12);
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QApplication::palette().color(QPalette::Window).darker(115));
    QPainter painter(&image);
    // The offset goes to render(), not to the painter: a graphics effect inside is drawn in
    // device coordinates and would be cut.
    window.render(&painter, -canvas.topLeft(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    for (QWidget* popup : popups)
        popup->render(&painter, popup->geometry().topLeft() - origin - canvas.topLeft(), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return image.save(path);
}

} // namespace tandle::gallery
