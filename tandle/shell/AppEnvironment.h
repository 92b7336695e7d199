#pragma once

#include "core/paste/PasteStack.h"
#include "core/store/HistoryStore.h"
#include "tandle/platform/Clipboard.h"
#include "tandle/platform/FolderChooser.h"
#include "tandle/platform/FolderWatch.h"
#include "tandle/platform/FrontmostApplication.h"
#include "tandle/platform/Trash.h"
#include "tandle/system/ClipboardMonitor.h"
#include "tandle/system/ScreenshotFolderAccess.h"
#include "tandle/system/ScreenshotWatcher.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace tandle {

class Clock;
class Executor;
class ToastPresenter;
class UserDefaults;

// The long-lived model objects, created once and kept for the life of the process: the paste
// stack, the history store, the clipboard monitor and the screenshot watcher. Main thread only;
// the objects are never replaced, so references to them may be kept.
class AppEnvironment {
public:
    struct Options {
        std::filesystem::path historyFolder;
        Executor& executor;
        Clock& clock;
        UserDefaults& defaults;
        ToastPresenter& toasts;
        // The platform's services the objects are bound to.
        std::unique_ptr<Clipboard> pasteboard;
        std::unique_ptr<FrontmostApplication> frontmost;
        std::unique_ptr<FolderChooser> folderChooser;
        std::unique_ptr<Trash> trash;
        std::unique_ptr<FolderWatch> folderWatch;
    };

    // Builds the graph in order: the stack, the history folder (created with its parents; a
    // failure is ignored and the store then fails quietly), the store and its start-up load, the
    // monitor (which adopts the clipboard's change count, so what is there now is never
    // recorded), the screenshot watcher. Neither the monitor nor the watcher is started.
    explicit AppEnvironment(Options options);
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    // The one instance of the application, made on first use by the factory the application set
    // (AppDelegateRuntime) and never released.
    static AppEnvironment& shared();
    static void setSharedFactory(std::function<std::unique_ptr<AppEnvironment>()> factory);
    // At the end of the process: writes what waits and closes the history file, when the
    // environment was made at all.
    static void closeShared();
    // The shared environment when it has been made; nothing before.
    static AppEnvironment* existingShared();

    // How long a toast about the history file stays: it may name a path to read.
    static constexpr double storageNoticeSeconds = 8;

    // "$XDG_DATA_HOME/tandle", with ~/.local/share when the variable is unset or relative.
    static std::filesystem::path defaultHistoryFolder();

private:
    struct Platform {
        std::unique_ptr<Clipboard> pasteboard;
        std::unique_ptr<FrontmostApplication> frontmost;
        std::unique_ptr<FolderChooser> folderChooser;
        std::unique_ptr<Trash> trash;
        std::unique_ptr<FolderWatch> folderWatch;
    };
    static Platform takePlatform(Options& options);
    static std::filesystem::path prepareFolder(const std::filesystem::path& folder);

    Platform platform_;

public:
    PasteStack pasteStack;
    HistoryStore store;
    ClipboardMonitor monitor;
    ScreenshotFolderAccess screenshotFolder;
    ScreenshotWatcher screenshots;

    // The general clipboard the monitor watches.
    Clipboard& pasteboard() { return *platform_.pasteboard; }
};

} // namespace tandle
