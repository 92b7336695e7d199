#pragma once

#include "core/support/Uuid.h"
#include "tandle/shell/StatusItemTitle.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class QWidget;

namespace tandle {

class PasteStack;
class StatusItem;

// Everything the application delegate drives, plugged in by whoever builds it: the real objects
// in the application, recording fakes in tests. A missing query answers false or null; a
// missing action does nothing.
struct AppDelegateServices {
    using PreviewHandler = std::function<void(const PasteboardPreview&)>;

    // The long-lived objects, created on first use; the delegate keeps their paste stack.
    std::function<PasteStack&()> takeEnvironment;
    // The clipboard monitor's polling and the screenshot watcher.
    std::function<void()> startMonitor;
    std::function<void()> startScreenshots;
    // The memory coordinator: whether it already watches memory pressure, starting it, and its
    // handler for the application losing the focus.
    std::function<bool()> memoryIsMonitoring;
    std::function<void()> startMemoryMonitoring;
    std::function<void()> memoryHandleResignActive;
    // The status item's factory (the real tray icon by default).
    std::function<std::unique_ptr<StatusItem>(std::function<void()> toggle)> makeStatusItem;

    // Callbacks of the model objects, each set once.
    std::function<void(std::function<void()>)> setOnInsert;
    std::function<void(PreviewHandler)> setOnPasteboardChange;
    // Reads the clipboard now; the handler runs later on the main thread.
    std::function<void(PreviewHandler)> readPasteboardPreview;
    // The summon hot key.
    std::function<void(std::function<void()>)> setHotkeyTrigger;
    std::function<void()> registerHotkey;

    // The store's housekeeping: how many missing files it removed, and the ids of every item
    // the clean-up deleted (inside the store's window or not).
    std::function<std::size_t()> pruneMissingFiles;
    std::function<std::vector<Uuid>(double maxAgeSeconds)> pruneOlderThan;
    std::function<void(const QString& message, double seconds)> showToast;

    // The paste stack's heads-up panel.
    std::function<void()> showStackHUD;
    std::function<void()> hideStackHUD;

    // The presentation panels.
    std::function<void(bool fromStatusItem)> togglePanel;
    std::function<void()> togglePopoverFromStatusItem;
    std::function<void(bool reactivate)> hidePanels;
    std::function<bool()> isSidePanelVisible;
    // A panel just shown still waits for the keyboard, or has it as the window system says, or
    // one is on its way for the keys held since the summon key: a loss of the application's
    // focus reported now is an old one.
    std::function<bool()> panelAwaitsKey;
    std::function<void()> placeSidePanel;
    std::function<void()> clampToScreen;

    // Windows that keep the panels up while they have the focus.
    std::function<QWidget*()> modalWindow;
    std::function<QWidget*()> keyWindow;
    std::function<QWidget*()> previewWindow;
    std::function<QWidget*()> textEditorWindow;
    std::function<QWidget*()> onboardingWindow;

    // Application commands.
    std::function<void()> showOnboarding;
    std::function<void()> openSettings;
    std::function<void()> checkForUpdates;
    // Starts the updater, whose automatic checks then run from launch; left empty by a build
    // that cannot check.
    std::function<void()> startUpdater;
    // The text of its menu entry (the updater's own, saying why it is disabled); empty gives
    // the plain title.
    QString checkForUpdatesText;
    std::function<void()> quit;
};

} // namespace tandle
