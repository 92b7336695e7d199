#include "tandle/shell/WindowAccessor.h"

#include <QEvent>
#include <QTimer>

namespace tandle {

WindowAccessor::WindowAccessor(std::function<void(QWidget*)> callback, QWidget* parent)
    : QWidget(parent), callback_(std::move(callback)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    // The host finishes building its window first.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void WindowAccessor::refresh() {
    // Without a parent the widget would be a window of its own, not hosted in one.
    if (parentWidget() && callback_)
        callback_(window());
}

bool WindowAccessor::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        refresh();
    return handled;
}

} // namespace tandle
