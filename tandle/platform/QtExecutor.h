#pragma once

#include "core/support/Executor.h"

#include <QObject>
#include <QPointer>

namespace tandle {

// The core's Executor on the Qt event loop: main tasks run on the thread that owns `context`
// (the GUI thread), background tasks on the global thread pool. Safe to call from any thread.
class QtExecutor final : public Executor {
public:
    explicit QtExecutor(QObject* context);

    void postMain(std::function<void()> task) override;
    void postMainAfter(double delaySeconds, std::function<void()> task) override;
    void runInBackground(TaskPriority priority, std::function<void()> task) override;

private:
    QPointer<QObject> context_;
};

} // namespace tandle
