#pragma once

#include "tandle/platform/KeyboardHold.h"

#include <string>
#include <vector>

namespace tandle::test {

// The keyboard hold as a record of what was asked of it: "take", "refused", "hand to <window>",
// "release". `refuse` stands for another application holding the keyboard.
class FakeKeyboardHold final : public KeyboardHold {
public:
    std::chrono::milliseconds limit() const override { return holdLimit; }
    bool take() override {
        if (refuse) {
            log.push_back("refused");
            return false;
        }
        log.push_back("take");
        held = true;
        return true;
    }
    bool isHeld() const override { return held; }
    void handTo(WindowId window) override {
        log.push_back("hand to " + std::to_string(window));
        held = false;
    }
    void release() override {
        log.push_back("release");
        held = false;
    }

    std::chrono::milliseconds holdLimit = defaultLimit;
    bool refuse = false;
    bool held = false;
    std::vector<std::string> log;
};

} // namespace tandle::test
