#pragma once

#include "core/support/Uuid.h"

#include <optional>

namespace tandle {

// Where the user's last choice stands, from the choosing until the clipboard offers its item.
// Only an item made ready off the main thread (a large text, read and converted) is ever seen
// preparing: any other is written while it is chosen.
struct ChoiceProgress {
    enum class Stage {
        idle,      // no choice waits for its write
        preparing, // the item is made ready; the panel starts nothing else meanwhile
        underWay,  // ... and has been for long enough to be seen: its row shows it
    };

    Stage stage = Stage::idle;
    std::optional<Uuid> item; // the chosen item; none while idle

    bool isIdle() const { return stage == Stage::idle; }
    bool operator==(const ChoiceProgress&) const = default;
};

} // namespace tandle
