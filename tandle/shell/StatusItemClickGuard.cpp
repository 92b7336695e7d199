/*
 * Pairs a hide by focus loss with the next activation by monotonic time; an activation that comes
 * too late also uses it up.
 */
#include "tandle/shell/StatusItemClickGuard.h"

#include "core/support/Clock.h"

namespace tandle {

void StatusItemClickGuard::panelsHiddenByFocusLoss() {
    hiddenAt_ = clock_.monotonicSeconds();
    pending_ = true;
}

bool StatusItemClickGuard::activationClosedThePanel() {
    if (!pending_)
        return false;
    pending_ = false;
    return clock_.monotonicSeconds() - hiddenAt_ <= sameClickSeconds;
}

} // namespace tandle
