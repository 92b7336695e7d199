#include "tandle/platform/QtExecutor.h"

#include <QTimer>

#include <cmath>

namespace tandle {

QtExecutor::QtExecutor(QObject* context) : context_(context) {}

void QtExecutor::postMain(std::function<void()> task) {
    QObject* context = context_.data();
    if (!context)
        return; // the application is shutting down
    QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

void QtExecutor::postMainAfter(double delaySeconds, std::function<void()> task) {
    // QTimer must be started on the context's thread; hop there first.
    const int ms = delaySeconds > 0 ? static_cast<int>(std::lround(delaySeconds * 1000)) : 0;
    postMain([this, ms, task = std::move(task)]() mutable {
        if (QObject* context = context_.data())
            QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(task));
    });
}

void QtExecutor::runInBackground(TaskPriority priority, std::function<void()> task) {
    int qtPriority = 0;
    switch (priority) {
    case TaskPriority::background:
        qtPriority = -1;
        break;
    case TaskPriority::utility:
        qtPriority = 0;
        break;
    case TaskPriority::userInitiated:
        qtPriority = 1;
        break;
    }
    background_.start(std::move(task), qtPriority);
}

void QtExecutor::waitForBackgroundWork() {
    background_.waitForDone();
}

} // namespace tandle
