/*
 * Passes each line to one process-wide sink, or to stderr when none is set. The sink and its mutex
 * are function-local statics, built on first use, so logging works even while other files' statics
 * are being initialized.
 */
#include "core/support/Log.h"

#include <cstdio>
#include <mutex>

namespace tandle {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

Log::Sink& currentSink() {
    static Log::Sink sink;
    return sink;
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::notice:
        return "notice";
    case LogLevel::error:
        return "error";
    }
    return "";
}

} // namespace

void Log::write(LogLevel level, std::string_view category, std::string_view message) {
    // The sink is copied under the lock but called outside it, so it may log or call setSink
    // itself without deadlocking.
    Sink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(level, category, message);
        return;
    }
    if (level == LogLevel::debug)
        return;
    std::fprintf(stderr, "[%s] %.*s: %.*s\n", levelName(level), static_cast<int>(category.size()),
                 category.data(), static_cast<int>(message.size()), message.data());
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    auto previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace tandle
