#pragma once

#include <chrono>

namespace tandle {

// What the main thread reads of the history for one key, one draw: about half a frame, so that
// with the rest of the key's handling and the list's drawing the key shows within the frame.
// What a read cannot finish by then is read apart, on another thread.
inline constexpr std::chrono::milliseconds mainThreadReadBudget{8};

// Ends a connection's statements once a time has passed: its owner's SQLite progress handler,
// asked every thousand steps of a statement, asks endsNow() and ends the statement running then
// when it says so (it fails with SQLITE_INTERRUPT), and every later one, until the deadline is
// lifted. Unlike sqlite3_interrupt nothing of it outlasts the statement. Set, asked and lifted by
// the thread that runs the connection's statements.
class ReadDeadline {
public:
    using Clock = std::chrono::steady_clock;

    void start(Clock::duration budget);
    void lift();
    // The deadline is set and has passed: what runs now is ended at once.
    bool passed() const;
    // For the progress handler: whether the statement running is to end now (noted).
    bool endsNow();
    // Since it was set, the deadline has ended a statement.
    bool endedAStatement() const { return ended_; }

private:
    Clock::time_point until_{};
    bool set_ = false;
    bool ended_ = false;
};

} // namespace tandle
