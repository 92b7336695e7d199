#include "tandle/shell/SettingsShortcut.h"

#include <QKeyEvent>

namespace tandle {

SettingsShortcut::SettingsShortcut(std::function<void()> openSettings, QObject* parent)
    : QObject(parent), openSettings_(std::move(openSettings)) {}

bool SettingsShortcut::matches(const QKeyEvent& event) {
    return event.key() == Qt::Key_Comma && !event.isAutoRepeat() &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool SettingsShortcut::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on our widgets; the press reaches the filter once per widget it
    // travels through, and the first one ends its travel.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!matches(*key))
        return false;
    key->accept();
    if (openSettings_)
        openSettings_();
    return true;
}

} // namespace tandle
