#pragma once

#include "tandle/platform/KeySynthesizer.h"

namespace tandle::test {

// Records the pastes asked for instead of typing them.
class FakeKeySynthesizer final : public KeySynthesizer {
public:
    bool paste() override {
        ++pastes;
        return works;
    }

    int pastes = 0;
    bool works = true;
};

} // namespace tandle::test
