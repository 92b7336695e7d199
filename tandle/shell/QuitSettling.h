#pragma once

#include <chrono>
#include <functional>

namespace tandle {

class ClipboardMonitor;
class HistoryStore;

// A quit, by signal or from a menu, lets the copy under way reach the history: after a moment
// for the clipboard's last change notice to arrive, the monitor looks once more, and `quit` runs
// once that reading, any image conversion and the image imports have ended, or once `limit` has
// passed, whichever comes first, and once a copy of many files still being recorded is all in.
// Main thread; runs on the Qt event loop.
void settleThenQuit(ClipboardMonitor& monitor, HistoryStore& store, std::function<void()> quit,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(1000));

} // namespace tandle
