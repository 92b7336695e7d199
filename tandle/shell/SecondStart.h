#pragma once

#include <filesystem>

namespace tandle {

// A start that found its history held by another program it could not reach (one of another
// session, or one that does not answer): says so in the log, on stderr and in a toast, and
// returns the process's exit status once the toast has gone. Needs the running QApplication.
int refuseSecondStart(const std::filesystem::path& dataFolder);

} // namespace tandle
