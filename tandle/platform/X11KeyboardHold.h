#pragma once

#include "tandle/platform/KeyboardHold.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

union _XEvent;

namespace tandle {

class X11KeyDisplay;
class X11KeyThread;

// The keyboard held as an active grab on the hot keys' own connection, taken by the thread that
// reads it the moment it reads a summon press (whose passive grab lets the keyboard run on), so
// no key typed after it waits on the main thread. The main thread then takes the keys kept or
// lets them go; a press it does not take, and any hold at its limit (counted from the press, in
// the server's time), ends on the reading thread: the keys kept are typed again (XTest), in
// order, as real input that every toolkit reads, into the window that had the focus at the
// press, each on the keyboard that holds it down by then if one does, so that a key still held
// comes back whole with its repeats. A press read too late to hold the keys after it (the
// program was stopped) holds nothing for the main thread. Keys handed to a panel are sent to its
// window, which reads them as it reads keys from the keyboard (its layout, input method and
// compose sequences included), while the keyboard is frozen for that moment: no key typed
// meanwhile passes those handed on. As the press's own grab would, an ending waits until every
// hot key that fired is up again (never past the limit), so that their releases and repeats stay
// with the hot keys.
class X11KeyboardHold final : public KeyboardHold {
public:
    // `limit` is how long a hold may last from its press.
    X11KeyboardHold(X11KeyDisplay& display, X11KeyThread& thread,
                    std::chrono::milliseconds limit = KeyboardHold::defaultLimit);
    ~X11KeyboardHold() override;
    X11KeyboardHold(const X11KeyboardHold&) = delete;
    X11KeyboardHold& operator=(const X11KeyboardHold&) = delete;

    // Main thread.
    std::chrono::milliseconds limit() const override { return limit_; }
    bool take() override;
    bool isHeld() const override { return heldNow_.load(); }
    void handTo(WindowId window) override;
    void release() override;
    // The press that began hold number `hold` is handled from here to pressHandled: take() takes
    // that hold's keys, if it still holds them.
    void pressHandling(unsigned hold) { pressHold_ = hold; }
    // Unless its keys were taken, they go on to the window that has the focus at once.
    void pressHandled(unsigned hold);
    // Whether the keys since the press that began hold number `hold` went on to the window
    // already (the hold reached its limit, or was let go): that press is past.
    bool keysWentOn(unsigned hold);

    // The reading thread.
    // How long after the press's chord key came up the press may be read and still hold the
    // keys after it: later, a key typed meanwhile has reached the window in front already.
    static constexpr std::chrono::milliseconds lateRead{250};
    struct Begun {
        unsigned hold = 0; // 0 when nothing is held (another application holds the keyboard)
        bool late = false; // read too late: the keys after it went on, the press is past
    };
    // A summon press read, made at `pressTime` (the server's), its key released at
    // `releaseTime` if that has been read too: the keyboard is held from it on, unless the press
    // is late; what its own grab sent here then goes on at once.
    Begun beginAtPress(unsigned long pressTime, std::optional<unsigned long> releaseTime);
    // Keeps a key press or release read from the connection while the keyboard is held; false
    // when the keyboard is not held.
    bool keep(const _XEvent& event);
    // The last hot key down was let go: the ending that waited for it happens.
    void hotkeysUp();
    // The hold's limit passed.
    void limitPassed();
    // Gives the keys kept back and lets the keyboard go at once.
    void endNow();
    // Whether a hot key that fired is still down (its release not read yet).
    std::function<bool()> hotkeyDown;
    // Handles what an ending reads from the connection before it lets go: the hot keys' own
    // handling, which keeps the keys through keep().
    std::function<void(_XEvent&)> handleRead;

private:
    struct KeptKey;
    class Retyping;
    enum class Ending { none, handOver, giveBack };

    // The server's time now; none without the SYNC extension's clock.
    std::optional<unsigned long> serverTime();
    bool grab();
    void setHeld(bool held);
    void endWhenHotkeysUp();
    void finish();
    // The keys kept for the hold that ends, leaving those of the next one.
    std::vector<KeptKey> keysOfThisHold();
    void readPending();
    void handOverNow();
    void giveBackNow();
    // Types `keys` again as input of the keyboard, into the window that has the focus.
    void retype(Retyping& retyping, const std::vector<KeptKey>& keys);

    X11KeyDisplay& display_;
    X11KeyThread& thread_;
    const std::chrono::milliseconds limit_;
    std::atomic<bool> heldNow_ = false;
    unsigned pressHold_ = 0; // main thread
    bool canRetype_ = false;
    unsigned long serverClock_ = 0; // the SYNC extension's SERVERTIME counter; 0 without
    // The rest belongs to the reading thread.
    bool held_ = false;
    unsigned number_ = 0; // the hold's, counting since the start
    bool taken_ = false;  // the main thread took the keys of this hold
    Ending ending_ = Ending::none;
    bool finishing_ = false;
    bool retyping_ = false;         // keys read now are typed again, after those kept
    std::vector<KeptKey> lateKeys_; // read while retyping
    bool beginAfterEnding_ = false; // a press came while ending: the next hold begins after it
    std::size_t nextFrom_ = 0;      // where the next hold's keys begin among those kept
    WindowId target_ = 0;
    unsigned long focusAtPress_ = 0;
    std::vector<KeptKey> kept_;
};

} // namespace tandle
