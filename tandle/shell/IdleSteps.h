#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace tandle {

// Runs a list of steps while the program is idle, each on a turn of its own after the events
// already waiting (a key, a clipboard notice), so that a copy or a summon waits for one step at
// most. Main thread.
class IdleSteps : public QObject {
public:
    // `wanted` is asked before each step: once it answers false, the steps left are dropped.
    IdleSteps(std::vector<std::function<void()>> steps, std::function<bool()> wanted);

    // Runs the steps from the first, on the next turns.
    void start();
    // Steps run so far.
    std::size_t done() const { return next_; }
    bool finished() const { return next_ == steps_.size(); }
    // Steps are left to run, on the coming turns.
    bool running() const { return running_; }

private:
    void runNext();

    std::vector<std::function<void()>> steps_;
    std::function<bool()> wanted_;
    std::size_t next_ = 0;
    bool running_ = false;
};

} // namespace tandle
