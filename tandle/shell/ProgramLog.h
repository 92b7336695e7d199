#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string_view>

#include "core/support/Log.h"

namespace tandle {

// What the program writes to stderr, as a user reads it: its own messages alone, without the
// categories that sort them inside the program ("Shell", "Store", ...). The toolkit's own
// messages (its "qt." categories) keep Qt's form, as they are Qt's.
namespace program_log {

// The line for a Qt message of `category`; none when it is the toolkit's, left to Qt.
std::optional<QString> line(QtMsgType type, const char* category, const QString& message);
// The line for one of the core's; none for what is not shown (debug lines).
std::optional<QString> line(LogLevel level, std::string_view message);

// Routes the program's Qt messages and the core's lines through the above, for the rest of the
// process.
void install();

} // namespace program_log

} // namespace tandle
