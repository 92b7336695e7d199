#pragma once

#include "tandle/platform/AccessibilityTrust.h"

namespace tandle::test {

// A trust answer the test sets, counting how often it was asked.
class FakeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isTrusted() override {
        ++checks;
        return trusted;
    }

    bool trusted = false;
    int checks = 0;
};

} // namespace tandle::test
