#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/support/Published.h"

#include <Qt>

#include <cstdint>
#include <functional>
#include <map>

namespace tandle {

// One key going down anywhere in the session: its stored key code (keycode::unknown for keys
// without one) and the modifiers held with it.
struct KeyDown {
    uint32_t keyCode = 0;
    Qt::KeyboardModifiers modifiers;
};

// Listens to the keys the user types in any application without taking them from anyone.
class KeyWatcher {
public:
    virtual ~KeyWatcher() = default;

    // True when listening (also when it already was); false when the display cannot report keys.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isListening() const = 0;
    // The next press of this key is one this application synthesises and is not reported. Only
    // while listening; stopping forgets it.
    void ignoreNextPress(uint32_t keyCode) {
        if (isListening())
            ++ignoredPresses_[keyCode];
    }

    // Called on the main thread for every key-down while listening.
    std::function<void(const KeyDown&)> onKeyDown;

protected:
    // True (and forgotten) when this press was announced as synthesised.
    bool takeIgnoredPress(uint32_t keyCode) {
        auto it = ignoredPresses_.find(keyCode);
        if (it == ignoredPresses_.end())
            return false;
        if (--it->second == 0)
            ignoredPresses_.erase(it);
        return true;
    }
    void forgetIgnoredPresses() { ignoredPresses_.clear(); }

private:
    std::map<uint32_t, int> ignoredPresses_;
};

} // namespace tandle
