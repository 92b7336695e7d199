/*
 * Writes timing lines to stderr for a process that measures the program from outside. Ready marks
 * and paint marks pass the same cached switch, so without it no filter is installed and nothing is
 * printed. With it, an application-wide filter watches exposures and leaves the events to their
 * receivers.
 */
#include "tandle/shell/SummonTrace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace tandle {

namespace {

bool requested() {
    // Read once on first use; changing the environment later has no effect.
    static const bool set = qEnvironmentVariableIsSet("TANDLE_SUMMON_TRACE");
    return set;
}

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

} // namespace

SummonTrace* SummonTrace::installIfRequested(QObject* application) {
    if (!requested())
        return nullptr;
    // The application is the parent, so it deletes the trace.
    auto* trace = new SummonTrace(application);
    application->installEventFilter(trace);
    return trace;
}

void SummonTrace::markReady() {
    if (!requested())
        return;
    std::fprintf(stderr, "ready %lld\n", monotonicNanoseconds());
    std::fflush(stderr);
}

bool SummonTrace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Expose)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    // An expose event also arrives when a window stops being exposed, hence the state check.
    if (!window || !window->isExposed() || window->transientParent())
        return false;
    // A widget window paints and flushes while it handles the exposure: what runs next from
    // the event loop comes after the pixels reached the server.
    const QByteArray name = window->objectName().toUtf8();
    // The name is copied because the window may be gone by then.
    QTimer::singleShot(0, this, [name] {
        std::fprintf(stderr, "painted %lld %s\n", monotonicNanoseconds(), name.constData());
        std::fflush(stderr);
    });
    return false;
}

} // namespace tandle
