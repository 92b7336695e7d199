#pragma once

#include "core/text/DetectedColor.h"
#include "core/text/DetectedURL.h"
#include "core/text/DirectAction.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Recognises what a copied text holds. Pure functions, safe on any thread; lengths count
// user-perceived characters, and invalid UTF-8 bytes read as U+FFFD. Each detector looks at a
// bounded prefix before running any pattern, so a text of any size stays cheap.
namespace tandle::SmartDetector {

// A hexadecimal code or an rgb()/rgba() expression, in a text of at most 100 characters.
std::optional<DetectedColor> detectColor(std::string_view text);
// The first web link among the first 512 characters.
std::optional<DetectedURL> detectURL(std::string_view text);
// A shell command (prompt "$ " or "> " dropped) whose first word is a known command.
std::optional<std::string> detectTerminalCommand(std::string_view text);
// An absolute or home-relative path on one line.
std::optional<std::string> detectFilePath(std::string_view text);
// A text of at least 250 characters or 4 lines that is not a command.
std::optional<std::string> detectLongTextForNote(std::string_view text);
// In the order openURL, runTerminal, revealInFinder, createNote.
std::vector<DirectAction> detectDirectActions(std::string_view text);

} // namespace tandle::SmartDetector
