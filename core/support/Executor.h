#pragma once

#include <functional>
#include <string>

namespace tandle {

enum class TaskPriority { background, utility, userInitiated };

// Where work runs. The main queue holds all state; background work must hand its result back
// with postMain before touching any. The app binds this to the Qt event loop and a thread pool;
// tests use ManualExecutor and decide themselves when each queue runs.
class Executor {
public:
    virtual ~Executor() = default;
    virtual void postMain(std::function<void()> task) = 0;
    // Runs on the main queue once `delaySeconds` have passed on the monotonic clock.
    virtual void postMainAfter(double delaySeconds, std::function<void()> task) = 0;
    virtual void runInBackground(TaskPriority priority, std::function<void()> task) = 0;
    // The history's writer runs its turns here, one at a time, in the order posted: on a thread
    // of its own where the executor has one, so no other background work holds it up.
    virtual void runOnWriter(std::function<void()> task) {
        runInBackground(TaskPriority::utility, std::move(task));
    }
    // Background work whose answer only the running program wants (a read for a paste, a
    // preview or an editor; a conversion for a clipboard the program is leaving). The end of the
    // program drops it when it has not begun, and does not wait for its whole: the work asks
    // isEnding() between its pieces and stops there, answering nothing. `what` names it in the
    // end's log ("the read of a large text").
    virtual void runForAnswer(TaskPriority priority, std::string what, std::function<void()> task) {
        (void)what;
        runInBackground(priority, std::move(task));
    }
    // True once the program's end has begun. Any thread.
    virtual bool isEnding() const { return false; }
};

} // namespace tandle
