#pragma once

#include "core/support/Executor.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

namespace tandle {

// The core's Executor on the Qt event loop: main tasks run on the thread that owns `context`
// (the GUI thread), background tasks on the global thread pool, and user-initiated ones (a read
// the user waits for) on a pool of their own, so they never queue behind long background jobs (a
// search index build, an integrity check) that may hold every thread of the global pool. Safe to
// call from any thread.
class QtExecutor final : public Executor {
public:
    explicit QtExecutor(QObject* context);

    void postMain(std::function<void()> task) override;
    void postMainAfter(double delaySeconds, std::function<void()> task) override;
    void runInBackground(TaskPriority priority, std::function<void()> task) override;
    // Waits for every background task of both pools to end.
    void waitForBackground();

private:
    QPointer<QObject> context_;
    QThreadPool userInitiated_;
};

} // namespace tandle
