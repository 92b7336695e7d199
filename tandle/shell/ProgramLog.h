#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string_view>

#include "core/support/Log.h"

namespace tandle {

// What the program writes to stderr, as a user reads it: its own messages alone, without the
// categories that sort them inside the program ("Shell", "Store", ...). The toolkit's own
// messages (its "qt." categories) keep Qt's form, as they are Qt's. Errors, warnings and
// notices are written; info and debug lines only where the logging rules turn them on, as Qt's
// own rules do (QT_LOGGING_RULES="*.info=true" for all of them, "Clipboard.info=true" for one
// category): the core's categories follow the same rules as the program's Qt ones.
namespace program_log {

// The rules the program starts with; QT_LOGGING_RULES, read after them, overrides them.
inline constexpr const char* startRules = "*.debug=false\n*.info=false";

// The line for a Qt message of `category`; none when it is the toolkit's, left to Qt. Qt itself
// leaves out the messages its rules turn off, before they come here.
std::optional<QString> line(QtMsgType type, const char* category, const QString& message);
// The line for one of the core's; none for what the rules in force leave out.
std::optional<QString> line(LogLevel level, std::string_view category, std::string_view message);

// Sets the start rules and routes the program's Qt messages and the core's lines through the
// above, for the rest of the process.
void install();

} // namespace program_log

} // namespace tandle
