/*
 * A chosen item is written first; the callback of that write hides the panels or hands the
 * keyboard back, and the window this returns is polled until it has the focus, when Ctrl+V is
 * typed. The callback does nothing if this object is gone by then, whereas a focus wait already
 * begun goes on without it. The services passed by reference must therefore outlive the scheduled
 * steps too, not just this object.
 */
#include "tandle/shell/SelectionPaste.h"

#include "core/support/Executor.h"
#include "core/support/Log.h"
#include "tandle/platform/AccessibilityTrust.h"
#include "tandle/platform/KeySynthesizer.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/shell/PanelPresenter.h"

#include <cmath>
#include <memory>

namespace tandle {

namespace {

// One bounded wait for the focus to come back; the scheduled steps hold what they need
// themselves, so a wait outlives the object that started it.
struct FocusWait {
    Executor& executor;
    FocusTracker& focus;
    AccessibilityTrust& trust;
    KeySynthesizer& keys;
    FocusTracker::WindowId target;
    int stepsLeft;

    static void step(const std::shared_ptr<FocusWait>& wait) {
        if (wait->focus.isFocused(wait->target)) {
            SelectionPaste::simulatePaste(wait->trust, wait->keys);
            return;
        }
        // The count is tested before it is lowered, so 100 steps give 101 looks: the first without
        // a delay, then one after each of 100 waits of 0.01 s, about a second in all.
        if (wait->stepsLeft-- <= 0) {
            Log::info("Paste", "The previous window did not take the focus back in time; "
                               "pasting into the focused window");
            SelectionPaste::simulatePaste(wait->trust, wait->keys);
            return;
        }
        wait->executor.postMainAfter(SelectionPaste::pollInterval, [wait] { step(wait); });
    }
};

} // namespace

SelectionPaste::SelectionPaste(PanelPresenter& presenter, FocusTracker& focus, KeySynthesizer& keys,
                               AccessibilityTrust& trust, Executor& executor,
                               UserDefaults& defaults, WriteThenPaste writeItem)
    : presenter_(presenter), focus_(focus), keys_(keys), trust_(trust), executor_(executor),
      defaults_(defaults), writeItem_(std::move(writeItem)) {}

void SelectionPaste::pasteSelection(const ClipboardItem& item) {
    // Taken before the write starts, as this object may be destroyed before the callback runs; the
    // callback checks it before touching a member.
    std::weak_ptr<char> alive = alive_;
    writeItem_(item, [this, alive] {
        if (!alive.expired())
            hidePanelsAndPaste();
    });
}

void SelectionPaste::pasteSelectionFromSidePanel(const ClipboardItem& item) {
    std::weak_ptr<char> alive = alive_;
    writeItem_(item, [this, alive] {
        if (alive.expired())
            return;
        std::optional<FocusTracker::WindowId> target;
        // Read once the item is written, not when it was chosen, so a dock pinned or unpinned
        // meanwhile is treated as it then stands.
        if (!defaults_.boolean(QStringLiteral("sidePanelPinned"), false)) {
            target = presenter_.hidePanels(true);
        } else {
            // The pinned dock stays up, but it has the keyboard: a paste now would land in its
            // own search field. The window that had the keyboard gets it back first.
            target = presenter_.giveKeyboardBack();
        }
        pasteWhenFocused(target);
    });
}

void SelectionPaste::hidePanelsAndPaste() {
    pasteWhenFocused(presenter_.hidePanels(true));
}

void SelectionPaste::pasteWhenFocused(std::optional<FocusTracker::WindowId> target) {
    // Local references let the delayed step capture the services themselves instead of `this`,
    // which may be gone when it runs.
    AccessibilityTrust& trust = trust_;
    KeySynthesizer& keys = keys_;
    if (!target) {
        executor_.postMainAfter(pasteDelay, [&trust, &keys] { simulatePaste(trust, keys); });
        return;
    }
    // Rounded because a quotient just under a whole number would lose a step if cut off; 1.0 /
    // 0.01 gives 100.
    const int steps = int(std::lround(focusWaitLimit / pollInterval));
    auto wait =
        std::make_shared<FocusWait>(FocusWait{executor_, focus_, trust_, keys_, *target, steps});
    executor_.postMain([wait] { FocusWait::step(wait); });
}

void SelectionPaste::simulatePaste(AccessibilityTrust& trust, KeySynthesizer& keys) {
    // Without this permission the paste ends silently; only a failed send is logged as an error.
    if (!trust.isTrusted())
        return;
    if (!keys.paste())
        Log::error("Paste", "Ctrl+V could not be sent");
}

} // namespace tandle
