#pragma once

#include "core/support/Executor.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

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
    // Returns once every background task given so far, on every pool, has run.
    void waitForBackgroundWork();

private:
    QPointer<QObject> context_;
    QThreadPool background_;
    QThreadPool userInitiated_;
    QThreadPool writer_;
};

} // namespace tandle
