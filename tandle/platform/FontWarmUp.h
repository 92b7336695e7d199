#pragma once

#include <initializer_list>

namespace tandle {

// Reads the font configuration and lists the installed fonts: what the first text a program
// draws waits for (tens of milliseconds, much of it reading files), done ahead. Safe on any
// thread, the list being shared. True when any font is installed.
bool warmUpFontDatabase();

// Loads, for this thread, the application font at each pixel size in the weights the panels use:
// the font files opened and the engines made, which the first text measured at that size waits
// for. Engines are kept per thread: call it on the thread that draws. True when all loaded.
bool warmUpFontEngines(std::initializer_list<int> pixelSizes);

// Looks up the style's icon for a search field's clear button, which the first field that shows
// one waits for (the icon theme's folders searched, the image plugins loaded). Main thread. True
// when the style has one.
bool warmUpClearButtonIcon();

} // namespace tandle
