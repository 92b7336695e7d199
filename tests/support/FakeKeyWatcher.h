#pragma once

#include "tandle/platform/KeyWatcher.h"

namespace tandle::test {

// A key watcher a test types into; `available` false plays a display without raw key events.
class FakeKeyWatcher final : public KeyWatcher {
public:
    bool start() override {
        ++startCalls;
        if (available)
            listening = true;
        return listening;
    }
    void stop() override {
        listening = false;
        forgetIgnoredPresses();
    }
    bool isListening() const override { return listening; }

    // A key-down somewhere in the session; only heard while listening.
    void type(uint32_t keyCode, Qt::KeyboardModifiers modifiers) {
        if (!listening || takeIgnoredPress(keyCode))
            return;
        if (onKeyDown)
            onKeyDown(KeyDown{keyCode, modifiers});
    }

    bool available = true;
    bool listening = false;
    int startCalls = 0;
};

} // namespace tandle::test
