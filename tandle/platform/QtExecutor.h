#pragma once

#include "core/support/Executor.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tandle {

// The core's Executor on the Qt event loop: main tasks run on the thread that owns `context`
// (the GUI thread), background tasks on thread pools of the executor's own: user-initiated ones
// (a read the user waits for) on one pool, so they never queue behind long background jobs (a
// search index build, an integrity check), the rest on another. Safe to call from any thread.
// Qt's global pool is left to Qt: the GUI thread paints large fills and converts and scales
// images in pieces there and waits for them, so a long task of ours on it (a write of many
// megabytes, work waiting for the history) would hold up a paint for as long.
class QtExecutor final : public Executor {
public:
    explicit QtExecutor(QObject* context);

    void postMain(std::function<void()> task) override;
    void postMainAfter(double delaySeconds, std::function<void()> task) override;
    void runInBackground(TaskPriority priority, std::function<void()> task) override;
    // On a thread of the history writer's own, so its turns never wait behind other work.
    void runOnWriter(std::function<void()> task) override;
    void runForAnswer(TaskPriority priority, std::string what, std::function<void()> task) override;
    bool isEnding() const override { return tasks_->ending.load(); }
    // The program's end begins: work run for an answer stops at its next piece, and what of it
    // has not begun is dropped. Any thread; it lasts.
    void beginEnding();
    // Returns once every background task given so far, on every pool, has run or been dropped.
    // Says in the log, by name, what it waits for and what it stops, and for how long.
    void waitForBackgroundWork();

private:
    // The tasks given and not yet ended, by name, for the end's log; shared with the tasks.
    struct Tasks {
        std::atomic<bool> ending{false};
        std::mutex mutex;
        std::uint64_t next = 0;
        struct Task {
            std::string what;
            bool forAnswer = false;
            bool begun = false;
        };
        // Given and not yet ended, in the order given.
        std::map<std::uint64_t, Task> given;
    };
    // `task` wrapped so that it is known while it runs, and dropped unbegun at the end when it
    // is run for an answer.
    std::function<void()> tracked(std::string what, bool forAnswer, std::function<void()> task);
    void startOn(TaskPriority priority, std::function<void()> task);

    std::shared_ptr<Tasks> tasks_ = std::make_shared<Tasks>();
    QPointer<QObject> context_;
    QThreadPool background_;
    QThreadPool userInitiated_;
    QThreadPool writer_;
};

} // namespace tandle
