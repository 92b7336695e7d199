#pragma once

#include <QObject>

namespace tandle {

// With TANDLE_SUMMON_TRACE set, prints to stderr, as CLOCK_MONOTONIC nanoseconds, when the
// program is ready ("ready <ns>") and when a top-level window has been painted after it was
// exposed ("painted <ns> <class>"). Used by the summon benchmark to time start-up and showing
// from outside; costs nothing without the variable.
class SummonTrace final : public QObject {
public:
    // Installs the trace on the application when the variable is set; otherwise returns null.
    static SummonTrace* installIfRequested(QObject* application);
    // "ready <ns>", once the hot key is grabbed.
    static void markReady();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SummonTrace(QObject* parent) : QObject(parent) {}
};

} // namespace tandle
