#include "tandle/shell/WindowHelpers.h"

#include <QWidget>

namespace tandle {

namespace {

constexpr Qt::WindowFlags standardButtons =
    Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

} // namespace

bool hasTitleBarButtons(const QWidget& window) {
    const Qt::WindowFlags flags = window.windowFlags();
    // Without the customise hint the window manager draws its default buttons.
    return !(flags & Qt::CustomizeWindowHint) || (flags & standardButtons);
}

void hideTitleBarButtons(QWidget& window) {
    if (!window.isWindow() || !hasTitleBarButtons(window))
        return;
    const bool wasVisible = window.isVisible();
    window.setWindowFlags((window.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                          ~standardButtons);
    // Changing the flags of a shown window hides it.
    if (wasVisible)
        window.show();
}

void orderFrontHidingTitleBarButtons(QWidget& window, const std::function<void()>& orderFront) {
    hideTitleBarButtons(window);
    if (orderFront)
        orderFront();
    hideTitleBarButtons(window);
}

} // namespace tandle
