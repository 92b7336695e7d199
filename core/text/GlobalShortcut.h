#pragma once

namespace tandle {

// A global shortcut counts as valid only with Command, Option or Control held.
constexpr bool isValidGlobalShortcut(bool command, bool option, bool control) {
    return command || option || control;
}

} // namespace tandle
