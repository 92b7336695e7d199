#pragma once

#include "tandle/platform/AccessibilityTrust.h"

#include <memory>

namespace tandle {

class X11KeyDisplay;

// X has no permission for watching or typing keys: any client may, when the server offers the
// XTEST extension (typing) and X Input 2 (watching). Those two decide trust.
class AccessibilityTrustX11 final : public AccessibilityTrust {
public:
    AccessibilityTrustX11();
    ~AccessibilityTrustX11() override;

    bool isTrusted() override;

private:
    std::unique_ptr<X11KeyDisplay> display_;
};

} // namespace tandle
