/*
 * Turns the Ctrl+V presses reported by the key watcher into delayed calls of the owner's
 * `advance`. start() either hooks the watcher or falls back to a repeating poll, and that poll
 * calls start() again once trust has come. A successful start() ends the poll, and stop() undoes
 * both, also on destruction.
 */
#include "tandle/system/PasteQueueMonitor.h"

#include "core/support/Log.h"
#include "tandle/platform/AccessibilityTrust.h"
#include "tandle/platform/KeyCode.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/system/AccessibilityAccess.h"

namespace tandle {

namespace {
constexpr const char* pasteQueueLog = "PasteQueue";
constexpr Qt::KeyboardModifiers chordModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
} // namespace

PasteQueueMonitor::PasteQueueMonitor(KeyWatcher& watcher, AccessibilityTrust& trust,
                                     Executor& executor, AccessibilityAccess& access)
    : watcher_(watcher), trust_(trust), executor_(executor), access_(access),
      permissionPoll_(executor) {}

PasteQueueMonitor::~PasteQueueMonitor() {
    stop();
}

PasteQueueMonitor::State PasteQueueMonitor::state() const {
    if (isMonitoring_)
        return State::listening;
    return permissionPoll_.isRunning() ? State::waitingForTrust : State::idle;
}

bool PasteQueueMonitor::start() {
    if (isMonitoring_)
        return true;
    // The watcher is started only with trust. If it fails to start even then, that counts as
    // missing trust and leads to the same polling.
    if (!trust_.isTrusted() || !watcher_.start()) {
        Log::info(pasteQueueLog,
                  "PasteQueueMonitor waiting for accessibility permission to create CGEventTap");
        startPermissionPolling();
        return false;
    }
    watcher_.onKeyDown = [this](const KeyDown& key) { handleKeyDown(key); };
    isMonitoring_ = true;
    permissionPoll_.stop();
    Log::debug(pasteQueueLog,
               KeyGlyphs::linuxText(QStringLiteral("PasteQueueMonitor started listening for ⌘V"))
                   .toStdString());
    return true;
}

void PasteQueueMonitor::stop() {
    permissionPoll_.stop();
    if (!isMonitoring_)
        return;
    watcher_.stop();
    watcher_.onKeyDown = nullptr;
    isMonitoring_ = false;
    Log::debug(pasteQueueLog, "PasteQueueMonitor stopped");
}

void PasteQueueMonitor::startPermissionPolling() {
    if (permissionPoll_.isRunning())
        return;
    // A tick without an active stack, or without the callback to ask, ends the polling. The timer
    // is stopped before start() because start() may have to begin polling anew when the watcher
    // fails, and startPermissionPolling() ignores a timer that still runs.
    permissionPoll_.start(pollInterval, [this] {
        if (!stackIsActive || !stackIsActive()) {
            permissionPoll_.stop();
            return;
        }
        if (!trust_.isTrusted())
            return;
        permissionPoll_.stop();
        if (start()) {
            access_.refresh();
            if (showToast)
                showToast(KeyGlyphs::linuxText(
                              QStringLiteral("Accessibility granted · ⌘V auto-advance active")),
                          3.0);
        }
    });
}

void PasteQueueMonitor::handleKeyDown(const KeyDown& key) {
    // Ctrl alone among the chord modifiers; Caps Lock and Num Lock don't count.
    if (key.keyCode != keycode::v || (key.modifiers & chordModifiers) != Qt::ControlModifier)
        return;
    // The delay gives the application time to read the clipboard before the next item replaces it.
    // The weak pointer turns the posted call into nothing if the monitor is destroyed meanwhile.
    std::weak_ptr<bool> alive = alive_;
    executor_.postMainAfter(advanceDelay, [this, alive] {
        if (alive.lock())
            advanceAfterPaste();
    });
}

void PasteQueueMonitor::advanceAfterPaste() {
    if (isAdvancing_)
        return;
    // `advance` runs the owner's code; a call that comes back here while it runs is dropped.
    isAdvancing_ = true;
    if (advance)
        advance();
    isAdvancing_ = false;
}

} // namespace tandle
