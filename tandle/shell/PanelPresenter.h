#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/DisplayStyle.h"
#include "core/support/Geometry.h"
#include "core/support/Published.h"
#include "tandle/platform/FocusTracker.h"
#include "tandle/platform/WindowSystem.h"
#include "tandle/presentation/ChoiceProgress.h"
#include "tandle/shell/StatusItemClickGuard.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tandle {

class Clock;

class KeyboardHold;
class PopoverPanel;
class SummonKeys;
class UserDefaults;

// What showing and hiding touches elsewhere; every hook may be left empty.
struct PanelPresenterServices {
    // The status-item button's bounds on its screen, y up; none without a button or window.
    std::function<std::optional<Rect>()> statusItemButtonFrame;
    std::function<void()> cancelIdleTrim;   // the memory coordinator's pending idle trim
    std::function<void()> scheduleIdleTrim; // ... scheduled again after hiding
    std::function<void()> startMissingFilePrune;
    std::function<void()> reloadNewest; // the store back to its newest page
    // Whether the list of the query typed in a presentation is not in yet (its search waits for
    // a pause in typing, or is read on another thread): keys that act on its rows wait for it
    // (listMayHaveLanded).
    std::function<bool(DisplayStyle)> listIsComing;
    // The store's lists read anew when another program changed the history meanwhile.
    std::function<void()> followOutsideChanges;
    // Takes back a choice whose paste has not come yet: the panels hiding before it means the
    // user has moved on.
    std::function<void()> withdrawChoice;
    // How far the last choice is (ItemActions::choice). Optional: without it the panels never
    // show a choice under way, and take every key and click while one is prepared.
    Published<ChoiceProgress>* choice = nullptr;
    // Whether the history can't be saved (HistoryStore::notSaving): each panel shows a sign
    // while it holds. Optional: without it no panel shows the sign.
    Published<bool>* notSaving = nullptr;
    std::function<void()> closePreview;
    std::function<void()> closeTextEditor;
    // The application delegate keeps the one set of rules for hiding the panels when the user
    // goes elsewhere; the presenter only reports. Required: a shown panel stopped being key
    // (given the panel), and a mouse-down in another application while a panel is shown.
    std::function<void(QWidget* panel)> windowDidResignKey;
    std::function<void()> outsideClick;
    // A shown panel moved. Optional: without it the presenter keeps the panel on its screen
    // itself (clampToScreen).
    std::function<void()> windowDidMove;
    // Posts "tandleInlinePanelWillShow", "tandleSpotlightPanelWillShow" or
    // "tandleSidePanelWillShow" before that presentation shows.
    std::function<void(DisplayStyle)> willShow;
    // Monotonic time for telling a tray click from the click elsewhere it caused; the system's
    // clock when absent.
    const Clock* clock = nullptr;
    // Optional: holds the keys typed from the summon shortcut's press on for the panel it brings
    // up (summonPressed); without it they go where the window system sends them.
    KeyboardHold* keyboardHold = nullptr;
};

// The presentation the summon shortcut shows, as stored in the settings: every stored style
// counts, also those the settings window does not offer; an unknown value gives the popover.
DisplayStyle storedDisplayStyle(const UserDefaults& defaults);

// Builds the view of each presentation once. `select` pastes the chosen item; `dismiss` hides
// the panels, giving the focus back. A style without a view shows the popover instead.
struct PanelViews {
    using Select = std::function<void(const ClipboardItem&)>;
    using Dismiss = std::function<void()>;
    std::function<QWidget*()> popover;
    std::function<QWidget*(Select, Dismiss)> compact;
    std::function<QWidget*(Select, Dismiss)> spotlight;
    std::function<QWidget*(Select, Dismiss)> sidePanel;
};

// Shows, places and hides the four presentation panels; at most one is visible. Remembers the
// focused window when a panel shows and can give it the focus back when they hide. Main thread.
class PanelPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr const char* popoverAutosaveName = "tandlePopover";
    static constexpr const char* compactAutosaveName = "tandleCompactPanelAutosave";

    PanelPresenter(UserDefaults& defaults, WindowSystem& windows, FocusTracker& focus,
                   PanelPresenterServices services, PanelViews views);
    ~PanelPresenter() override;

    // The select callbacks handed to the compact list and spotlight, and to the side dock.
    void setPasteHandlers(PanelViews::Select pasteSelection,
                          PanelViews::Select pasteSelectionFromSidePanel);

    // The summon shortcut was pressed: called while the window system hands over the press,
    // before its trigger runs. When the trigger will bring a panel up, every key typed from this
    // press on is held for that panel until it has the keyboard (summoning).
    void summonPressed();
    bool isSummoning() const;

    void togglePopoverFromStatusItem();
    // The summon press's trigger, a second start's request, or the status item's. A summon press
    // that found a panel up only hides: its trigger shows none when the panels hid meanwhile.
    void togglePanel(bool fromStatusItem);
    // The style from the status item or the setting.
    void showPanel(bool anchored, bool fromStatusItem);
    // A given style; the spotlight panel and the side dock show only this way.
    void showPanel(DisplayStyle style, bool anchored, bool fromStatusItem);
    // Hides every panel, the preview and the text editor. With `reactivate`, gives the focus back
    // to the window remembered at showing and returns it (none when there was none or it is
    // gone).
    std::optional<FocusTracker::WindowId> hidePanels(bool reactivate);

    // A pinned side dock that stays up after a paste: stops asking for the keyboard and gives it
    // back to the window the user works in (the one remembered at showing, or the one the user
    // went to since). Returns that window when it could be asked.
    std::optional<FocusTracker::WindowId> giveKeyboardBack();

    bool usesRememberedPosition() const;
    // A panel was shown and has not had the keyboard yet. The toolkit reports the application's
    // deactivation up to a moment late: one arriving now predates the showing.
    bool awaitsKey() const;
    // A shown panel has the keyboard, as the window system says now: a deactivation the toolkit
    // reports now is an old one (it may not even have told of the panel's activation).
    bool panelHasKeyboard() const;
    DisplayStyle currentDisplayStyle() const;
    bool anyPanelVisible() const;

    // Reported to the delegate's focus-loss rules (services).
    void handleOutsideClick();
    // A panel stopped being key.
    void panelResignedKey(PopoverPanel* panel = nullptr);
    // A window of ours beside the panels (the preview) went. When it or the visible panel had
    // the keyboard, the panel has it again, in its search field, as it is driven from there
    // (a click into its list, say for a row's menu, took the field's focus). Nothing when no
    // panel stays up, or when the keyboard is elsewhere (another application, a dialog).
    void floatingPanelClosed(bool hadKeyboard);
    // A presentation's list may be in: keys waiting for it are handed on once it is.
    void listMayHaveLanded();

    // Placements (the panel's frame autosave name is cleared where noted in the .cpp).
    std::optional<Point> positionPopover(PopoverPanel& panel);
    void placeCompactPanel(PopoverPanel& panel);
    void placeSpotlightPanel(PopoverPanel& panel);
    void placeSidePanel(PopoverPanel& panel);
    // Moves the visible side dock to the edge now stored ("sidePanelEdgeDidChange").
    void sidePanelEdgeDidChange();
    // Keeps the panel inside its screen; without one, the visible compact panel, else the popover.
    void clampToScreen(PopoverPanel* panel = nullptr);

    PopoverPanel* panel() const { return panel_.get(); }
    PopoverPanel* inlinePanel() const { return inlinePanel_.get(); }
    PopoverPanel* spotlightPanel() const { return spotlightPanel_.get(); }
    PopoverPanel* sidePanel() const { return sidePanel_.get(); }
    // The panel that shows `style`, none until it is built.
    PopoverPanel* panelFor(DisplayStyle style) const;
    std::optional<FocusTracker::WindowId> returnTo() const { return returnTo_; }
    bool hasOutsideClickMonitor() const { return outsideClickMonitor_ != nullptr; }

    // The popover's panel, built on first use with its view.
    PopoverPanel& makePopoverPanel();

    // Destroys the hidden panel of a presentation that is no longer the chosen one, with its
    // view; it is built again if that presentation is shown (the popover's also when the status
    // item shows it). Returns whether a panel was destroyed.
    bool releaseUnchosenPanel(DisplayStyle style);

protected:
    // Docks the side panel again when the height its content needs changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A panel was built; views and tests hook its key handler and key signals here.
    void panelCreated(PopoverPanel* panel);

private:
    // Asks again, for a few seconds, for the keyboard of a panel just shown: a window manager
    // ignores the request for a window it has not taken over yet.
    void insistOnKey(PopoverPanel& panel, int triesLeft);
    PopoverPanel& makeInlinePanel();
    PopoverPanel& makeSpotlightPanel();
    PopoverPanel& makeSidePanel();
    std::unique_ptr<PopoverPanel> buildPanel(DisplayStyle style, QSize size, double radius,
                                             QWidget* view);
    DisplayStyle availableStyle(DisplayStyle style) const;
    // The four panels, null where not built.
    std::array<PopoverPanel*, 4> panels() const;
    void orderOutAllBut(DisplayStyle shown);
    bool isOwnPanel(FocusTracker::WindowId window) const;
    // One of the panels, or a floating panel of ours (the preview, the text editor).
    bool isOwnWindow(FocusTracker::WindowId window) const;
    bool sidePanelIsPinnedUp() const;
    // Another window became active while a panel is up: a panel made active has the keyboard;
    // another application's window means the user left the panels, and a pinned side dock
    // gives the keyboard back to that window after a paste.
    void followActiveWindow();
    // Drops the keys the panels hold for their lists and takes back a choice not yet written.
    void userLeftThePanels();
    std::optional<ScreenFrames> screenUnderPointer();
    Rect frameOf(const QWidget& panel) const;
    void moveOrigin(PopoverPanel& panel, Point origin);
    void removeOutsideClickMonitor();
    PanelViews::Select guardedSelect(bool fromSidePanel);
    PanelViews::Dismiss guardedDismiss();

    UserDefaults& defaults_;
    WindowSystem& windows_;
    FocusTracker& focus_;
    PanelPresenterServices services_;
    PanelViews views_;
    PanelViews::Select pasteSelection_;
    PanelViews::Select pasteSelectionFromSidePanel_;
    std::unique_ptr<PopoverPanel> panel_;
    std::unique_ptr<PopoverPanel> inlinePanel_;
    std::unique_ptr<PopoverPanel> spotlightPanel_;
    std::unique_ptr<PopoverPanel> sidePanel_;
    std::unique_ptr<MouseDownMonitor> outsideClickMonitor_;
    std::optional<FocusTracker::WindowId> returnTo_;
    // The summoning mode; none without a keyboard hold.
    std::unique_ptr<SummonKeys> summoning_;
    // The last summon press found a panel up; its trigger has not run.
    bool pressFoundPanel_ = false;
    QPointer<PopoverPanel> awaitingKey_;
    unsigned keyRequests_ = 0; // a change ends the running insistOnKey
    QElapsedTimer awaitingSince_;
    QPointer<QObject> sideAnimation_;
    int sideNeededHeight_ = 0; // what the side panel's content needed at its last placement
    StatusItemClickGuard statusClick_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandle
