#include "tandle/platform/DialogStacking.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace tandle::DialogStacking {

namespace {

bool canOwn(const QWidget* window) {
    if (!window || !window->isVisible())
        return false;
    // Menus, tooltips and toasts come and go; they own nothing.
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
           !window->windowFlags().testFlag(Qt::WindowTransparentForInput);
}

bool staysOnTop(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

QWidget* currentOwner() {
    if (QWidget* active = QApplication::activeWindow(); active && canOwn(active->window()))
        return active->window();
    // The stacking order of our own windows is not known here; the last one made visible that
    // stays on top is the one the user just used.
    QWidget* owner = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (canOwn(window) && staysOnTop(window))
            owner = window;
    }
    return owner;
}

void attach(QWidget& dialog, QWidget* owner) {
    if (!owner || owner == &dialog)
        return;
    owner = owner->window();
    if (staysOnTop(owner))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.winId();
    if (QWindow* handle = dialog.windowHandle())
        handle->setTransientParent(owner->windowHandle());
    // Centred over its owner, as a dialog of it would be.
    dialog.adjustSize();
    QRect frame(QPoint(), dialog.size());
    frame.moveCenter(owner->frameGeometry().center());
    dialog.move(frame.topLeft());
}

void bringForward(QWidget& dialog) {
    dialog.raise();
    dialog.activateWindow();
}

} // namespace tandle::DialogStacking
