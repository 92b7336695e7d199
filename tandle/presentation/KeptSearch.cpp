#include "tandle/presentation/KeptSearch.h"

#include "tandle/presentation/PopoverPanel.h"

#include <QEvent>
#include <QLineEdit>

namespace tandle {

KeptSearch::KeptSearch(QWidget& view, QLineEdit& field)
    : QObject(&view), view_(view), field_(field) {
    view_.installEventFilter(this);
}

KeptSearch::~KeptSearch() {
    disconnect(becameKey_);
    disconnect(takenBack_);
}

bool KeptSearch::eventFilter(QObject* watched, QEvent* event) {
    // Looked up as the view shows, not as it is put in the panel: what the panel's owner connects
    // in between runs first when the panel takes the keyboard.
    if (watched == &view_ && event->type() == QEvent::Show)
        follow(qobject_cast<PopoverPanel*>(view_.window()));
    return QObject::eventFilter(watched, event);
}

void KeptSearch::follow(PopoverPanel* panel) {
    if (panel == panel_)
        return;
    disconnect(becameKey_);
    disconnect(takenBack_);
    panel_ = panel;
    if (!panel)
        return;
    becameKey_ = connect(panel, &PopoverPanel::becameKey, &field_, [this] { field_.selectAll(); });
    // A field that kept the caret keeps what the user was doing in it too.
    takenBack_ = connect(panel, &PopoverPanel::keyboardTakenBack, &field_, [this] {
        if (field_.hasFocus())
            return;
        field_.setFocus(Qt::OtherFocusReason);
        field_.selectAll();
    });
}

} // namespace tandle
