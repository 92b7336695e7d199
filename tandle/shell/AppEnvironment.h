#pragma once

#include "core/paste/PasteStack.h"
#include "core/store/HistoryStore.h"
#include "tandle/platform/Clipboard.h"

#include <filesystem>
#include <memory>

namespace tandle {

class Clock;
class Executor;

// The long-lived model objects, created once and kept for the life of the process: the paste
// stack, the history store and the general clipboard the monitor watches. Main thread only;
// the objects are never replaced, so references to them may be kept.
class AppEnvironment {
public:
    struct Options {
        std::filesystem::path historyFolder;
        Executor& executor;
        Clock& clock;
        std::unique_ptr<Clipboard> pasteboard;
    };

    // Builds the graph in order: the stack, the history folder (created with its parents; a
    // failure is ignored and the store then fails quietly), the store and its start-up load.
    explicit AppEnvironment(Options options);
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    // The one instance of the application, created on first use with the desktop's clipboard,
    // the system clock and the Qt event loop; never released.
    static AppEnvironment& shared();
    static bool hasShared();

    // "$XDG_DATA_HOME/tandle", with ~/.local/share when the variable is unset or relative.
    static std::filesystem::path defaultHistoryFolder();

    PasteStack pasteStack;
    HistoryStore store;
    // The general clipboard, bound to the clipboard monitor.
    Clipboard& pasteboard() { return *pasteboard_; }

private:
    static std::filesystem::path prepareFolder(const std::filesystem::path& folder);

    std::unique_ptr<Clipboard> pasteboard_;
};

} // namespace tandle
