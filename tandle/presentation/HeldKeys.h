#pragma once

#include <deque>
#include <functional>
#include <memory>

class QKeyEvent;

namespace tandle {

class Clock;

// Keys pressed while the list they act on is not in yet: the query typed waits for its pause
// before the search, or its page is read on another thread. A key that acts on rows (an arrow,
// Return, Tab, a Ctrl or Alt chord) waits for the list of the query typed, and every row key
// after it waits behind it, so that they act, in their order, on that query's rows and never on
// the rows shown before. Typing and editing the search go on at once, also while row keys wait.
// Escape never waits: it drops what waits (those keys were meant for a list it leaves) and goes
// on at once. What waits longer than longestWait is dropped rather than used on a list the user
// has long stopped waiting for; a search slowed by a busy machine still gets its Return, as the
// panel stays up showing that its list is coming, even when a long row's reading takes seconds.
class HeldKeys {
public:
    static constexpr double longestWait = 30.0; // seconds

    HeldKeys();
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // Whether the list of the query typed is not in yet; none holds nothing.
    std::function<bool()> listIsComing;
    // Measures the waits; the system's clock when none is set.
    const Clock* clock = nullptr;

    // Takes a copy of the press `key` (a press or its shortcut override) when it is to wait.
    bool hold(const QKeyEvent& key);
    // Hands the held keys to `deliver`, oldest first, while the list is not coming: a key
    // delivered that starts another reading leaves the rest waiting. A key delivered meanwhile
    // is not held again. Keys still waiting past longestWait are dropped.
    void release(const std::function<void(QKeyEvent&)>& deliver);
    void clear();
    bool isEmpty() const { return keys_.empty(); }

private:
    double now() const;

    std::deque<std::unique_ptr<QKeyEvent>> keys_;
    double oldestSince_ = 0; // when the oldest key waiting was held
    bool releasing_ = false;
};

} // namespace tandle
