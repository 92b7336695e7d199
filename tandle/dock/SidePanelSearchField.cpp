#include "tandle/dock/SidePanelSearchField.h"

#include <QKeyEvent>

namespace tandle {

SidePanelSearchField::SidePanelSearchField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("dockSearchField"));
    setFrame(false);
    // No background of its own: the search box draws it.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    setPlaceholderText(QStringLiteral("Search history..."));
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
}

bool SidePanelSearchField::event(QEvent* event) {
    // Ahead of QWidget::event, which would spend Tab on moving the focus.
    if (event->type() == QEvent::KeyPress && onKey) {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (onKey(KeyChord::from(key))) {
            key.accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void SidePanelSearchField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (onFocus)
        onFocus(true);
}

void SidePanelSearchField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (onFocus)
        onFocus(false);
}

} // namespace tandle
