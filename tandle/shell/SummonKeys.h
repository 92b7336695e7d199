#pragma once

#include "tandle/platform/FocusTracker.h"
#include "tandle/platform/KeyboardHold.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QTimer;

namespace tandle {

class PopoverPanel;

// The panels' summoning mode: from the summon shortcut's press until the window the keys are for
// has the keyboard, as the window system says, every key typed is held. A press that brings a
// panel up holds them for that panel (the toolkit may say it has the keyboard early, for a panel
// shown again right after it hid, or never); they go to it in order and the keyboard is let go.
// A press that hides the panels, and any hide while keys are held, holds them for the window the
// focus goes back to: until it has the keyboard, the keys would land in the panel going away or
// nowhere. Every other end lets the keyboard go, the keys held going on to the window that has
// the focus. Main thread; the hold keeps its own limit besides.
class SummonKeys : public QObject {
public:
    using WindowId = FocusTracker::WindowId;

    // Whom the keys held are for.
    enum class Destination {
        comingPanel,  // the panel the press brings up
        windowBehind, // the window the focus goes back to as the panels hide
    };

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
    // Keys are held for a panel on its way.
    bool isSummoning() const { return active_ && destination_ == Destination::comingPanel; }
    // The panel shown for the press.
    void panelShown(PopoverPanel& panel);
    // The panels hid, `hidden` among them (their windows), the focus asked back for `window`: the
    // keys held go on once it has the keyboard, or with none asked, once no hidden panel has it.
    // A handover still waiting for the summon key to come up goes on to the focused window.
    void panelsHidden(std::optional<WindowId> window, std::vector<WindowId> hidden);
    // Looks again whether the panel has the keyboard (something said it may have).
    void check();
    // The panels hid, or none comes: the keys held go on to the window that has the focus, also
    // those of a handover that waits for the summon key to come up.
    void drop();

private:
    void handOver();
    void end();
    // The window the keys wait for has the keyboard (Destination::windowBehind).
    bool focusIsBehind();

    KeyboardHold& hold_;
    FocusTracker& focus_;
    bool active_ = false;
    Destination destination_ = Destination::comingPanel;
    QPointer<PopoverPanel> panel_; // null until the press's trigger has shown it
    std::optional<WindowId> behind_;
    std::vector<WindowId> hidden_;
    QElapsedTimer since_;
    QTimer* checks_ = nullptr;
};

} // namespace tandle
