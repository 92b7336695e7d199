#pragma once

namespace tandle {

// Reads the font configuration and lists the installed fonts: what the first text a program
// draws waits for (tens of milliseconds, much of it reading files), done ahead. Safe on any
// thread, the list being shared. True when any font is installed.
bool warmUpFontDatabase();

} // namespace tandle
