#include "tandle/preview/QuickLookPanel.h"

#include "tandle/platform/RoundedWindowShape.h"
#include "tandle/preview/QuickLookWindowView.h"

#include <QKeyEvent>
#include <QWindow>

namespace tandle {

QuickLookPanel::QuickLookPanel()
    : FloatingPanel(QStringLiteral("Tandle Preview"), initialSize, minimumContentSize) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Without a compositor the card's corners would show the square window behind them.
    new RoundedWindowShape(*this, QuickLookWindowView::cornerRadius);
    // Key presses reach the window before the focused widget.
    create();
    windowHandle()->installEventFilter(this);
}

QuickLookPanel::~QuickLookPanel() = default;

bool QuickLookPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if (key.key() == Qt::Key_W && modifiers == Qt::ControlModifier) {
            if (onCloseShortcut)
                onCloseShortcut();
            return true;
        }
    }
    return FloatingPanel::eventFilter(watched, event);
}

} // namespace tandle
