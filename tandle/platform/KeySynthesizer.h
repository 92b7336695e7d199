#pragma once

namespace tandle {

// Types keys into whichever window has the keyboard focus, as if the user did.
class KeySynthesizer {
public:
    virtual ~KeySynthesizer() = default;
    // The desktop's paste chord, Ctrl+V, after releasing the modifiers the user still holds so
    // they don't turn it into another chord. False when it could not be sent.
    virtual bool paste() = 0;
};

} // namespace tandle
