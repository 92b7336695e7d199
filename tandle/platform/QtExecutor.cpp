#include "tandle/platform/QtExecutor.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(executorLog, "Shell")

} // namespace

QtExecutor::QtExecutor(QObject* context) : context_(context) {
    // Never fewer than two: one long user-initiated read leaves room for another.
    userInitiated_.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    writer_.setMaxThreadCount(1);
    // Kept: a thread made anew for each burst of changes would cost its start each time.
    writer_.setExpiryTimeout(-1);
}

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
    if (priority == TaskPriority::userInitiated)
        userInitiated_.start(std::move(task));
    else
        background_.start(std::move(task), qtPriority);
}

void QtExecutor::runOnWriter(std::function<void()> task) {
    writer_.start(std::move(task));
}

void QtExecutor::waitForBackgroundWork() {
    // Said when the end of the program waits here for work still running, with how long.
    const int writing = writer_.activeThreadCount();
    const int running = userInitiated_.activeThreadCount() + background_.activeThreadCount();
    QElapsedTimer waited;
    waited.start();
    if (writing + running > 0)
        qCInfo(executorLog).noquote()
            << QStringLiteral("Waiting for %1 to end%2")
                   .arg(writing + running == 1
                            ? QStringLiteral("a background task")
                            : QStringLiteral("%1 background tasks").arg(writing + running))
                   .arg(writing > 0 ? QStringLiteral(" (the history's writer among them)")
                                    : QString());
    userInitiated_.waitForDone();
    background_.waitForDone();
    writer_.waitForDone();
    if (writing + running > 0)
        qCInfo(executorLog).noquote()
            << QStringLiteral("The background tasks ended after %1 ms").arg(waited.elapsed());
}

} // namespace tandle
