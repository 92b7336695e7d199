#pragma once

#include "tandle/platform/FocusTracker.h"
#include "tandle/platform/KeyboardHold.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QTimer;

namespace tandle {

class PopoverPanel;

// The panels' summoning mode: from the summon shortcut's press until the panel it brings up has
// the keyboard, as the window system says (the toolkit may say so early, for a panel shown again
// right after it hid, or never), every key typed is held for that panel; then the keys go to it
// in order and the keyboard is let go. Every other end lets the keyboard go, the keys held going
// on to the window that has the focus. Main thread; the hold keeps its own limit besides.
class SummonKeys : public QObject {
public:
    static constexpr int checkInterval = 20; // ms
    // How much sooner than the hold's own limit the wait ends, so that a running main thread
    // decides.
    static constexpr int waitMargin = 250; // ms

    SummonKeys(KeyboardHold& hold, FocusTracker& focus);
    // Drops what is held.
    ~SummonKeys() override;

    // Longest the keys wait from the press: they go to the panel if it is up by then, and on to
    // the window that has the focus if not.
    int waitLimit() const;
    // The summon shortcut's press: holds the keyboard from it on. False when it cannot be held.
    bool begin();
    bool isActive() const { return active_; }
    // The panel shown for the press.
    void panelShown(PopoverPanel& panel);
    // Looks again whether the panel has the keyboard (something said it may have).
    void check();
    // The panels hid, or none comes: the keys held go on to the window that has the focus, also
    // those of a handover that waits for the summon key to come up.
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
