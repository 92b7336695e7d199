#pragma once

namespace tandle {

// Whether this process may watch and synthesise keys in other applications.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isTrusted() = 0;
};

} // namespace tandle
