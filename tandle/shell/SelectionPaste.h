#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/platform/FocusTracker.h"

#include <functional>
#include <memory>
#include <optional>

namespace tandle {

class AccessibilityTrust;
class Executor;
class KeySynthesizer;
class PanelPresenter;
class UserDefaults;

// Pastes a chosen item where the user was typing: writes it to the clipboard, and once the
// clipboard offers it hides the panels giving the focus back to the window that had it, and types
// Ctrl+V once that window has the focus again. The wait is bounded: after it the paste goes to
// whichever window has the focus.
class SelectionPaste {
public:
    // The paste waits for the focus in steps of `pollInterval` for at most `focusWaitLimit`;
    // without a window to wait for it follows the hiding after `pasteDelay`.
    static constexpr double pasteDelay = 0.05;
    static constexpr double pollInterval = 0.01;
    static constexpr double focusWaitLimit = 1.0;

    // Puts the item on the clipboard without a toast, then runs `paste`, only once the
    // clipboard offers the item (ItemActions::choose, which reads a large text first).
    using WriteThenPaste =
        std::function<void(const ClipboardItem& item, std::function<void()> paste)>;

    SelectionPaste(PanelPresenter& presenter, FocusTracker& focus, KeySynthesizer& keys,
                   AccessibilityTrust& trust, Executor& executor, UserDefaults& defaults,
                   WriteThenPaste writeItem);

    // The select action of the compact list and the spotlight panel.
    void pasteSelection(const ClipboardItem& item);
    // The side dock's: a pinned dock stays up, gives the keyboard back to the window that had it
    // and pastes once that window has it.
    void pasteSelectionFromSidePanel(const ClipboardItem& item);
    // Hides the panels giving the focus back, then pastes (the popover's own paste action).
    void hidePanelsAndPaste();
    // Types Ctrl+V once `target` has the focus again (bounded), or after the short delay when
    // there is no window to wait for.
    void pasteWhenFocused(std::optional<FocusTracker::WindowId> target);

    // Ctrl+V now, unless the process may not type into other applications.
    static void simulatePaste(AccessibilityTrust& trust, KeySynthesizer& keys);

private:
    PanelPresenter& presenter_;
    FocusTracker& focus_;
    KeySynthesizer& keys_;
    AccessibilityTrust& trust_;
    Executor& executor_;
    UserDefaults& defaults_;
    WriteThenPaste writeItem_;
    // Held weakly by pastes that wait for their item's write.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace tandle
