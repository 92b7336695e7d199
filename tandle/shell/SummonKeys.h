#pragma once

#include "tandle/platform/FocusTracker.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QTimer;

namespace tandle {

class KeyboardHold;
class PopoverPanel;

// The panels' summoning mode: from the summon shortcut's press until the panel it brings up has
// the keyboard, as the window system says (the toolkit may say so early, for a panel shown again
// right after it hid, or never), every key typed is held for that panel; then the keys go to it
// in order and the keyboard is let go. Every other end drops them and lets the keyboard go.
// Main thread.
class SummonKeys : public QObject {
public:
    // Longest the keys wait: from the press until the panel shows, then again until it has the
    // keyboard. They go to the panel if it is up by then, and are dropped if not.
    static constexpr int waitLimit = 3000;   // ms
    static constexpr int checkInterval = 20; // ms

    SummonKeys(KeyboardHold& hold, FocusTracker& focus);
    // Drops what is held.
    ~SummonKeys() override;

    // The summon shortcut's press: holds the keyboard from it on. False when it cannot be held.
    bool begin();
    bool isActive() const { return active_; }
    // The panel shown for the press.
    void panelShown(PopoverPanel& panel);
    // Looks again whether the panel has the keyboard (something said it may have).
    void check();
    // The panels hid: the keys held go with them, also those of a handover that waits for the
    // summon key to come up.
    void drop();

private:
    void handOver();
    void end();

    KeyboardHold& hold_;
    FocusTracker& focus_;
    bool active_ = false;
    QPointer<PopoverPanel> panel_; // null until the press's trigger has shown it
    QElapsedTimer since_;
    QTimer* checks_ = nullptr;
};

} // namespace tandle
