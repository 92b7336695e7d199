#pragma once

namespace tandle {

class Clock;

// On a StatusNotifierItem tray the desktop's panel draws our icon, so a click on it reaches us
// first as a click elsewhere (which hides the popover) and only then as the icon's activation.
// An activation that closely follows such a hide is that same click: it closes the popover and
// must not show it again. Main thread.
class StatusItemClickGuard {
public:
    // Longer than the press-to-activation delay of a tray host, shorter than a second click.
    static constexpr double sameClickSeconds = 0.5;

    explicit StatusItemClickGuard(const Clock& clock) : clock_(clock) {}

    // A click elsewhere or a loss of the keyboard just hid a shown panel.
    void panelsHiddenByFocusLoss();
    // Asked when the status item is activated while no panel is shown: true when the activation
    // belongs to the click that hid the panel. Each hide answers true at most once.
    bool activationClosedThePanel();

private:
    const Clock& clock_;
    double hiddenAt_ = 0;
    bool pending_ = false;
};

} // namespace tandle
