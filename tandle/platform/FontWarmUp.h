#pragma once

namespace tandle {

// Reads the font configuration and lists the installed fonts: what the first text a program
// draws waits for (tens of milliseconds, much of it reading files), done ahead. Safe on any
// thread, the list being shared. True when any font is installed.
bool warmUpFontDatabase();

// Looks up the style's icon for a search field's clear button, which the first field that shows
// one waits for (the icon theme's folders searched, the image plugins loaded). Main thread. True
// when the style has one.
bool warmUpClearButtonIcon();

} // namespace tandle
