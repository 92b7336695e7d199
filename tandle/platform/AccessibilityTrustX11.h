#pragma once

#include "tandle/platform/AccessibilityTrust.h"

#include <optional>

namespace tandle {

// X has no permission for watching or typing keys: any client may, when the server offers the
// XTEST extension (typing) and X Input 2 (watching). Those two decide trust. A server's
// extensions do not change while it runs: the first answer is kept and its connection closed
// (a server that could not be reached is asked again next time).
class AccessibilityTrustX11 final : public AccessibilityTrust {
public:
    AccessibilityTrustX11();
    ~AccessibilityTrustX11() override;

    bool isTrusted() override;

private:
    std::optional<bool> answer_;
};

} // namespace tandle
