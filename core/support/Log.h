#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tandle {

enum class LogLevel { debug, info, error };

// The core's tiny logger: a category ("Clipboard", "PasteQueue", "Store", ...) and a line. By
// default lines go to stderr at info level and above; the app routes them into its own logging.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view category, std::string_view message)>;

    static void write(LogLevel level, std::string_view category, std::string_view message);
    static void debug(std::string_view category, std::string_view message) {
        write(LogLevel::debug, category, message);
    }
    static void info(std::string_view category, std::string_view message) {
        write(LogLevel::info, category, message);
    }
    static void error(std::string_view category, std::string_view message) {
        write(LogLevel::error, category, message);
    }

    // Replaces the sink; an empty one restores the default. Returns the previous sink.
    static Sink setSink(Sink sink);
};

} // namespace tandle
