#pragma once

#include "core/support/Uuid.h"
#include "tandle/presentation/KeyChord.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QKeyEvent;

namespace tandle {

// The hook a presentation panel asks first with every key-down; true consumes the key.
using PanelKeyHandler = std::function<bool(QKeyEvent&)>;

// Carries the popover's arrow-key handler into its panel: Left and Right without modifiers cycle
// the category unless the arrow belongs to the search text. Plain fields, kept in step by the
// popover. Main thread only.
class PopoverKeyCoordinator {
public:
    std::string query;
    std::optional<Uuid> selectedID;
    std::function<void(bool forward)> onCycleCategory;

    // True when the key was consumed.
    bool handleKey(const KeyChord& chord) const;

    // Sets the panel's hook to ask this coordinator, held weakly: once it is gone the hook
    // declines every key. The earlier hook is released.
    static void install(const std::shared_ptr<PopoverKeyCoordinator>& coordinator,
                        PanelKeyHandler& onKeyDown);
};

} // namespace tandle
