#include "tandle/platform/QtExecutor.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(executorLog, "Shell")

const char* const historyWrite = "a history write";
const char* const backgroundTask = "a background task";

// "a, b and c"; each name once, with how many when more than one.
QString listed(const std::vector<std::string>& names) {
    QStringList parts;
    std::vector<std::string> seen;
    for (const std::string& name : names) {
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            continue;
        seen.push_back(name);
        const auto count = std::count(names.begin(), names.end(), name);
        if (name == backgroundTask && count > 1)
            parts << QStringLiteral("%1 background tasks").arg(count);
        else if (count > 1)
            parts << QStringLiteral("%1 (%2 of them)").arg(QString::fromStdString(name)).arg(count);
        else
            parts << QString::fromStdString(name);
    }
    if (parts.size() < 2)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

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
    startOn(priority, tracked(backgroundTask, false, std::move(task)));
}

void QtExecutor::runForAnswer(TaskPriority priority, std::string what, std::function<void()> task) {
    startOn(priority, tracked(std::move(what), true, std::move(task)));
}

void QtExecutor::startOn(TaskPriority priority, std::function<void()> task) {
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
    writer_.start(tracked(historyWrite, false, std::move(task)));
}

std::function<void()> QtExecutor::tracked(std::string what, bool forAnswer,
                                          std::function<void()> task) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(tasks_->mutex);
        id = tasks_->next++;
        tasks_->given.emplace(id, Tasks::Task{std::move(what), forAnswer, false});
    }
    return [tasks = tasks_, id, forAnswer, task = std::move(task)] {
        struct Ended {
            Tasks& tasks;
            std::uint64_t id;
            ~Ended() {
                std::lock_guard lock(tasks.mutex);
                tasks.given.erase(id);
            }
        } ended{*tasks, id};
        {
            std::lock_guard lock(tasks->mutex);
            // Not begun by the end: its answer is wanted by nobody now.
            if (forAnswer && tasks->ending.load())
                return;
            tasks->given[id].begun = true;
        }
        task();
    };
}

void QtExecutor::beginEnding() {
    tasks_->ending = true;
}

void QtExecutor::waitForBackgroundWork() {
    // Said when the end of the program waits here for work still owed, with how long: what
    // keeps the user's data is waited for whole, work for an answer only until it stops.
    std::vector<std::string> waitedFor;
    std::vector<std::string> stopping;
    {
        std::lock_guard lock(tasks_->mutex);
        const bool ending = tasks_->ending.load();
        for (const auto& [id, task] : tasks_->given) {
            if (!task.forAnswer)
                waitedFor.push_back(task.what);
            else if (task.begun || !ending)
                (ending ? stopping : waitedFor).push_back(task.what);
        }
    }
    QElapsedTimer waited;
    waited.start();
    if (!stopping.empty())
        qCWarning(executorLog).noquote() << QStringLiteral("Stopping %1").arg(listed(stopping));
    if (!waitedFor.empty())
        qCWarning(executorLog).noquote()
            << QStringLiteral("Waiting for %1 to end").arg(listed(waitedFor));
    userInitiated_.waitForDone();
    background_.waitForDone();
    writer_.waitForDone();
    if (!waitedFor.empty() || !stopping.empty())
        qCWarning(executorLog).noquote()
            << QStringLiteral("The background tasks ended after %1 ms").arg(waited.elapsed());
}

} // namespace tandle
