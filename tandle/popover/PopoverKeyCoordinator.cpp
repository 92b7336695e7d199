#include "tandle/popover/PopoverKeyCoordinator.h"

#include <QKeyEvent>

namespace tandle {

bool PopoverKeyCoordinator::handleKey(const KeyChord& chord) const {
    // Caps lock and the keypad flag do not count; Qt reports neither among these four.
    if (!chord.hasNoModifiers())
        return false;
    if (chord.key != Qt::Key_Left && chord.key != Qt::Key_Right)
        return false;
    if (!selectedID && !query.empty())
        return false;
    if (onCycleCategory)
        onCycleCategory(chord.key == Qt::Key_Right);
    return true;
}

void PopoverKeyCoordinator::install(const std::shared_ptr<PopoverKeyCoordinator>& coordinator,
                                    PanelKeyHandler& onKeyDown) {
    std::weak_ptr<PopoverKeyCoordinator> weak = coordinator;
    onKeyDown = [weak](QKeyEvent& event) {
        const auto strong = weak.lock();
        return strong ? strong->handleKey(KeyChord::from(event)) : false;
    };
}

} // namespace tandle
