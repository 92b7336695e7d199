/*
 * Runs an AppDelegate with lambdas in place of the services it acts through, so a test can launch
 * it, change what the fakes answer and read back what it did. Commands add their name to `steps`,
 * while toasts, panel toggles and hides go to lists of their own and have no place in that order.
 * Handlers the delegate passes out are kept, and a test calls them to play the hotkey, a clipboard
 * change or a finished read. Plain queries leave no trace.
 */
#pragma once

#include "core/paste/PasteStack.h"
#include "support/SettingsFixture.h"
#include "tandle/shell/AppDelegate.h"
#include "tandle/shell/StatusItem.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace tandle::test {

// An application delegate whose services are recording fakes: every call lands in `steps`, in
// order, so tests read what the delegate did and when.
struct DelegateFixture : SettingsFixture {
    // Handed to the delegate by reference, so it is declared before `delegate` and destroyed after
    // it.
    PasteStack stack;
    QStringList steps;

    // What the fakes answer.
    bool memoryAlreadyMonitoring = false;
    // Returned by pruneMissingFiles as the number of items removed.
    std::size_t missingFiles = 0;
    std::vector<Uuid> agedOut; // what the clean-up deletes
    // For these windows null means that there is none.
    QWidget* modal = nullptr;
    QWidget* key = nullptr;
    QWidget* preview = nullptr;
    QWidget* editor = nullptr;
    QWidget* onboarding = nullptr;
    bool sidePanelVisible = false;
    bool panelAwaitsKey = false;

    // What the delegate handed over.
    std::function<void()> onInsert;
    // Calling this acts out a press of the hotkey. Like the other handlers it is empty until the
    // delegate has set it.
    std::function<void()> hotkeyTrigger;
    AppDelegateServices::PreviewHandler onPasteboardChange;
    // A read stays open until the test calls this, so the test decides what happens between the
    // request and its answer. A second request replaces the first.
    AppDelegateServices::PreviewHandler pendingRead;
    std::vector<double> cleanupAges;
    std::vector<std::pair<QString, double>> toasts;
    std::vector<bool> hides;   // the reactivate flag of each hidePanels
    std::vector<bool> toggles; // the fromStatusItem flag of each togglePanel
    int statusToggles = 0;

    // Declared last and so destroyed first, while the fields its services write to still exist.
    std::unique_ptr<AppDelegate> delegate;

    DelegateFixture() { makeDelegate(); }

    // Call it again to start with a fresh delegate, for example after changing the settings.
    // Recorded steps, lists and answers are not cleared and carry over.
    void makeDelegate() {
        // The old delegate goes before the new one is built, so the two never exist together.
        delegate.reset();
        // The lambdas capture `this`, so the fixture must stay where it was constructed. They read
        // the answer fields when called, so a test may change an answer after construction.
        AppDelegateServices s;
        s.takeEnvironment = [this]() -> PasteStack& {
            steps << "environment";
            return stack;
        };
        s.startMonitor = [this] { steps << "startMonitor"; };
        s.startScreenshots = [this] { steps << "startScreenshots"; };
        s.memoryIsMonitoring = [this] { return memoryAlreadyMonitoring; };
        s.startMemoryMonitoring = [this] { steps << "startMemoryMonitoring"; };
        s.memoryHandleResignActive = [this] { steps << "memoryResignActive"; };
        s.makeStatusItem = [this](std::function<void()> toggle) {
            steps << "statusItem";
            // A real status item, with only the first action connected; the others are left empty.
            return std::make_unique<StatusItem>(StatusItem::Actions{std::move(toggle), {}, {}, {}});
        };
        s.setOnInsert = [this](std::function<void()> handler) {
            steps << "onInsert";
            onInsert = std::move(handler);
        };
        s.setOnPasteboardChange = [this](AppDelegateServices::PreviewHandler handler) {
            steps << "onPasteboardChange";
            onPasteboardChange = std::move(handler);
        };
        s.readPasteboardPreview = [this](AppDelegateServices::PreviewHandler handler) {
            steps << "readPasteboard";
            pendingRead = std::move(handler);
        };
        s.setHotkeyTrigger = [this](std::function<void()> trigger) {
            steps << "hotkeyTrigger";
            hotkeyTrigger = std::move(trigger);
        };
        s.registerHotkey = [this] { steps << "registerHotkey"; };
        s.startUpdater = [this] { steps << "startUpdater"; };
        s.pruneMissingFiles = [this] {
            steps << "pruneMissingFiles";
            return missingFiles;
        };
        s.pruneOlderThan = [this](double age) {
            steps << "pruneOlderThan";
            cleanupAges.push_back(age);
            return agedOut;
        };
        s.showToast = [this](const QString& message, double seconds) {
            toasts.emplace_back(message, seconds);
        };
        s.showStackHUD = [this] { steps << "showStackHUD"; };
        s.hideStackHUD = [this] { steps << "hideStackHUD"; };
        s.togglePanel = [this](bool fromStatusItem) { toggles.push_back(fromStatusItem); };
        s.togglePopoverFromStatusItem = [this] { ++statusToggles; };
        s.hidePanels = [this](bool reactivate) { hides.push_back(reactivate); };
        s.isSidePanelVisible = [this] { return sidePanelVisible; };
        s.panelAwaitsKey = [this] { return panelAwaitsKey; };
        s.placeSidePanel = [this] { steps << "placeSidePanel"; };
        s.modalWindow = [this] { return modal; };
        s.keyWindow = [this] { return key; };
        s.previewWindow = [this] { return preview; };
        s.textEditorWindow = [this] { return editor; };
        s.onboardingWindow = [this] { return onboarding; };
        s.showOnboarding = [this] { steps << "showOnboarding"; };
        delegate = std::make_unique<AppDelegate>(std::move(s), *defaults, executor);
    }

    // Launches and runs what launching queued on the main thread.
    void launch() {
        delegate->applicationDidFinishLaunching();
        executor.runMain();
    }

    // Each call makes a new id, so two items with the same text still count as different. Other
    // fields keep their defaults.
    static ClipboardItem item(const char* text) {
        ClipboardItem i;
        i.id = Uuid::generate();
        i.text = text;
        return i;
    }
};

} // namespace tandle::test
