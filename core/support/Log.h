#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tandle {

// debug and info lines say what the program does; a notice tells the user of something they
// need to know (a function that cannot work here, a problem that has passed), an error of a
// failure.
enum class LogLevel { debug, info, notice, error };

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
    static void notice(std::string_view category, std::string_view message) {
        write(LogLevel::notice, category, message);
    }
    static void error(std::string_view category, std::string_view message) {
        write(LogLevel::error, category, message);
    }

    // Replaces the sink; an empty one restores the default. Returns the previous sink.
    static Sink setSink(Sink sink);
};

} // namespace tandle
