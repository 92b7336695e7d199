/*
 * Listens on the whole application, since a key press goes to whichever widget has the focus, and
 * offers those within one window to the hook first.
 */
#include "tandle/popover/PanelKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>

namespace tandle {

PanelKeyFilter::PanelKeyFilter(QWidget* window, PanelKeyHandler& onKeyDown)
    : QObject(window), window_(window), onKeyDown_(onKeyDown) {
    qApp->installEventFilter(this);
}

PanelKeyFilter::~PanelKeyFilter() {
    qApp->removeEventFilter(this);
}

bool PanelKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // The pointer turns null once the window is destroyed.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !window_)
        return false;
    if (static_cast<QWidget*>(watched)->window() != window_->window())
        return false;
    return onKeyDown_ && onKeyDown_(*static_cast<QKeyEvent*>(event));
}

} // namespace tandle
