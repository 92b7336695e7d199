#include "tandle/spotlight/SpotlightSearchField.h"

#include <QKeyEvent>

namespace tandle {

SpotlightSearchField::SpotlightSearchField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
}

bool SpotlightSearchField::event(QEvent* event) {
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

} // namespace tandle
