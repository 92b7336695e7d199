/*
 * Holds a time limit that can be set, lifted and asked about, and remembers whether it cut
 * something short.
 */
#include "core/storage/ReadDeadline.h"

namespace tandle {

void ReadDeadline::start(Clock::duration budget) {
    until_ = Clock::now() + budget;
    set_ = true;
    ended_ = false;
}

// Leaves `ended_` as it was.
void ReadDeadline::lift() {
    set_ = false;
}

bool ReadDeadline::passed() const {
    return set_ && Clock::now() >= until_;
}

bool ReadDeadline::endsNow() {
    if (!passed())
        return false;
    ended_ = true;
    return true;
}

} // namespace tandle
