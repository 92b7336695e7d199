#pragma once

#include "tandle/platform/GlobalHotkeys.h"

#include <algorithm>
#include <map>
#include <vector>

namespace tandle::test {

// Global hot keys kept in a table: a test presses chords and refuses the ones "another
// application" holds.
class FakeGlobalHotkeys final : public GlobalHotkeys {
public:
    struct Held {
        HotkeyChord chord;
        HotkeyId id;
        HotkeyPress press = HotkeyPress::letsKeysPass;
    };

    std::optional<Registration>
    registerHotkey(HotkeyChord chord, HotkeyId id,
                   HotkeyPress press = HotkeyPress::letsKeysPass) override {
        ++registerCalls;
        if (isRefused(chord) || holds(chord))
            return std::nullopt;
        held.emplace(next, Held{chord, id, press});
        return next++;
    }
    void unregisterHotkey(Registration registration) override { held.erase(registration); }

    // The user presses a chord: false when nothing is registered for it or no handler took it.
    bool press(HotkeyChord chord) {
        for (const auto& [registration, h] : held) {
            if (h.chord == chord)
                return deliver(h.id);
        }
        return false;
    }
    bool holds(HotkeyChord chord) const {
        return std::any_of(held.begin(), held.end(),
                           [&](const auto& entry) { return entry.second.chord == chord; });
    }
    void refuse(HotkeyChord chord) { refused.push_back(chord); }
    bool isRefused(HotkeyChord chord) const {
        return std::find(refused.begin(), refused.end(), chord) != refused.end();
    }

    std::map<Registration, Held> held;
    std::vector<HotkeyChord> refused;
    int registerCalls = 0;
    Registration next = 1;
};

} // namespace tandle::test
