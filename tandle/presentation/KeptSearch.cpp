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
    panel_ = panel;
    if (panel)
        becameKey_ =
            connect(panel, &PopoverPanel::becameKey, &field_, [this] { field_.selectAll(); });
}

} // namespace tandle
