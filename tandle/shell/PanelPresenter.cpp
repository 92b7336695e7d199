#include "tandle/shell/PanelPresenter.h"

#include "core/support/Clock.h"
#include "tandle/compact/InlineCaretView.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/presentation/UnsavedSign.h"
#include "tandle/shell/PanelPlacement.h"
#include "tandle/shell/SummonKeys.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace tandle {

namespace {

constexpr int keyRetries = 50;
constexpr int keyRetryInterval = 100; // ms
constexpr int keyWaitLimit = keyRetries * keyRetryInterval;

constexpr QSize popoverSize{350, 420};
constexpr QSize inlineSize = InlineCaretView::panelSize;
constexpr QSize spotlightSize{840, 540};
// The side dock's height without a main screen to measure.
constexpr double sidePanelFallbackHeight = 900;

bool shown(const std::unique_ptr<PopoverPanel>& panel) {
    return panel && panel->isVisible();
}

} // namespace

PanelPresenter::PanelPresenter(UserDefaults& defaults, WindowSystem& windows, FocusTracker& focus,
                               PanelPresenterServices services, PanelViews views)
    : defaults_(defaults), windows_(windows), focus_(focus), services_(std::move(services)),
      views_(std::move(views)),
      statusClick_(services_.clock ? *services_.clock : SystemClock::shared()) {
    // Without them a click elsewhere or a lost keyboard would leave the panels up for good.
    Q_ASSERT(services_.windowDidResignKey && services_.outsideClick);
    focus_.watchActiveWindow([this] { followActiveWindow(); });
    if (services_.keyboardHold)
        summoning_ = std::make_unique<SummonKeys>(*services_.keyboardHold, focus_);
}

PanelPresenter::~PanelPresenter() {
    *alive_ = false;
    summoning_.reset();
    if (sidePanel_)
        sidePanel_->removeEventFilter(this);
    focus_.watchActiveWindow({});
    removeOutsideClickMonitor();
}

bool PanelPresenter::sidePanelIsPinnedUp() const {
    return shown(sidePanel_) && defaults_.boolean(QStringLiteral("sidePanelPinned"), false);
}

void PanelPresenter::followActiveWindow() {
    // Keys held, for a panel coming up or for the window the panels went back to, follow the
    // keyboard where it went.
    if (summoning_)
        summoning_->check();
    if (!anyPanelVisible())
        return;
    const auto active = focus_.focusedWindow();
    if (!active)
        return;
    // A panel made active has the keyboard, as the window system says, whether or not the
    // toolkit tells.
    for (PopoverPanel* p : panels()) {
        if (p && p->isVisible() && FocusTracker::WindowId(p->winId()) == *active &&
            focus_.isFocused(*active))
            p->keyboardArrived();
    }
    if (isOwnWindow(*active))
        return;
    // A pinned dock stays up while the user works elsewhere: its paste goes to the window the
    // user went to, not to the one the dock was summoned from.
    if (sidePanelIsPinnedUp())
        returnTo_ = active;
    // Another application's window is active and the keyboard is in no panel, as the window
    // system says (the toolkit tells a moment later): the user has moved on from the panels.
    const QWidgetList ours = QApplication::topLevelWidgets();
    const bool oursIsActive = std::any_of(ours.begin(), ours.end(), [&](const QWidget* w) {
        return FocusTracker::WindowId(w->internalWinId()) == *active;
    });
    const auto all = panels();
    const bool keyboardInAPanel = std::any_of(all.begin(), all.end(), [this](PopoverPanel* p) {
        return p && p->isVisible() && focus_.isFocused(FocusTracker::WindowId(p->winId()));
    });
    if (!oursIsActive && !keyboardInAPanel)
        userLeftThePanels();
}

void PanelPresenter::userLeftThePanels() {
    // The keys a panel holds for its list were its own while it had the keyboard, and a choice
    // still waiting for its write would paste where the user is now: both go, as with a hide.
    for (PopoverPanel* p : panels()) {
        if (p)
            p->dropHeldKeys();
    }
    if (services_.withdrawChoice)
        services_.withdrawChoice();
}

void PanelPresenter::setPasteHandlers(PanelViews::Select pasteSelection,
                                      PanelViews::Select pasteSelectionFromSidePanel) {
    pasteSelection_ = std::move(pasteSelection);
    pasteSelectionFromSidePanel_ = std::move(pasteSelectionFromSidePanel);
}

bool PanelPresenter::usesRememberedPosition() const {
    return defaults_.string(QStringLiteral("shortcutStyle")) == QLatin1String("rememberedFull");
}

DisplayStyle storedDisplayStyle(const UserDefaults& defaults) {
    const QByteArray raw = defaults.string(QStringLiteral("displayStyle")).toUtf8();
    return displayStyleFromRawValue(std::string_view(raw.constData(), raw.size()))
        .value_or(DisplayStyle::popover);
}

DisplayStyle PanelPresenter::currentDisplayStyle() const {
    return storedDisplayStyle(defaults_);
}

bool PanelPresenter::anyPanelVisible() const {
    return shown(panel_) || shown(inlinePanel_) || shown(spotlightPanel_) || shown(sidePanel_);
}

void PanelPresenter::summonPressed() {
    // The press decides: its own grab takes the keyboard from the panel, and that loss may hide
    // the panel before the trigger runs, a turn later.
    pressFoundPanel_ = anyPanelVisible();
    // The keys from the press on are the panel's it brings up; a press while a panel is up hides
    // it, and they are the window's the focus goes back to (hidePanels).
    if (summoning_ && !summoning_->isActive())
        summoning_->begin();
}

bool PanelPresenter::isSummoning() const {
    return summoning_ && summoning_->isSummoning();
}

void PanelPresenter::togglePopoverFromStatusItem() {
    // The press on a tray icon drawn by another process already hid the popover as a click
    // elsewhere: this activation is that click's end, and closing was what it asked for.
    if (!anyPanelVisible() && statusClick_.activationClosedThePanel())
        return;
    togglePanel(true);
}

void PanelPresenter::togglePanel(bool fromStatusItem) {
    const bool pressFoundPanel = std::exchange(pressFoundPanel_, false) && !fromStatusItem;
    // Hidden already, as the press asked; that hide took the keys the press holds.
    if (pressFoundPanel && !anyPanelVisible())
        return;
    if (anyPanelVisible()) {
        hidePanels(true);
        return;
    }
    showPanel(fromStatusItem || usesRememberedPosition(), fromStatusItem);
}

void PanelPresenter::showPanel(bool anchored, bool fromStatusItem) {
    showPanel(fromStatusItem ? DisplayStyle::popover : currentDisplayStyle(), anchored,
              fromStatusItem);
}

void PanelPresenter::showPanel(DisplayStyle requested, bool anchored, bool fromStatusItem) {
    if (services_.cancelIdleTrim)
        services_.cancelIdleTrim();
    if (services_.startMissingFilePrune)
        services_.startMissingFilePrune();
    if (services_.followOutsideChanges)
        services_.followOutsideChanges();
    // Showing over a panel of ours keeps the window the user came from.
    const auto focused = focus_.focusedWindow();
    if (!focused || !isOwnPanel(*focused))
        returnTo_ = focused;

    const DisplayStyle style = availableStyle(requested);
    orderOutAllBut(style);
    if (style != DisplayStyle::popover && services_.willShow)
        services_.willShow(style);
    PopoverPanel* shownPanel = nullptr;
    switch (style) {
    case DisplayStyle::popover:
    case DisplayStyle::compact: {
        const bool popover = style == DisplayStyle::popover;
        PopoverPanel& p = popover ? makePopoverPanel() : makeInlinePanel();
        shownPanel = &p;
        if (!anchored) {
            placeCompactPanel(p);
            break;
        }
        const QString name = QLatin1String(popover ? popoverAutosaveName : compactAutosaveName);
        p.setFrameAutosaveName(name);
        p.restoreFrame(name);
        const bool saved = defaults_.contains(PopoverPanel::frameDefaultsKey(name));
        if ((popover && fromStatusItem) || !saved) {
            if (const auto origin = positionPopover(p))
                moveOrigin(p, *origin);
        }
        break;
    }
    case DisplayStyle::spotlight:
        shownPanel = &makeSpotlightPanel();
        placeSpotlightPanel(*shownPanel);
        break;
    case DisplayStyle::sidePanel:
        shownPanel = &makeSidePanel();
        placeSidePanel(*shownPanel);
        break;
    }

    shownPanel->makeKeyAndOrderFront();
    if (!shownPanel->isKey()) {
        awaitingKey_ = shownPanel;
        awaitingSince_.start();
    }
    // The keys held since the press are this panel's, once it has the keyboard.
    if (summoning_)
        summoning_->panelShown(*shownPanel);
    insistOnKey(*shownPanel, keyRetries);
    windows_.showOnAllDesktops(*shownPanel);
    if (style != DisplayStyle::sidePanel)
        clampToScreen(shownPanel);

    removeOutsideClickMonitor();
    const std::weak_ptr<bool> alive = alive_;
    // Handled on the next turn: hiding removes the monitor that is reporting the click.
    outsideClickMonitor_ = windows_.monitorMouseDownsElsewhere([this, alive] {
        QTimer::singleShot(0, this, [this, alive] {
            if (auto a = alive.lock(); a && *a)
                handleOutsideClick();
        });
    });
}

bool PanelPresenter::awaitsKey() const {
    return awaitingKey_ && awaitingKey_->isVisible() && !awaitingKey_->isKey() &&
           awaitingSince_.isValid() && awaitingSince_.elapsed() < keyWaitLimit;
}

bool PanelPresenter::panelHasKeyboard() const {
    const auto all = panels();
    return std::any_of(all.begin(), all.end(), [this](PopoverPanel* p) {
        return p && p->isVisible() && focus_.isFocused(FocusTracker::WindowId(p->winId()));
    });
}

void PanelPresenter::insistOnKey(PopoverPanel& panel, int triesLeft) {
    QPointer<PopoverPanel> watched(&panel);
    const unsigned request = keyRequests_;
    QTimer::singleShot(keyRetryInterval, this, [this, watched, triesLeft, request] {
        if (!watched || !watched->isVisible() || watched->isKey() || triesLeft <= 0 ||
            request != keyRequests_)
            return;
        // Given already, as the window system says: asking again would change nothing.
        if (focus_.isFocused(FocusTracker::WindowId(watched->winId()))) {
            watched->keyboardArrived();
            return;
        }
        focus_.activate(FocusTracker::WindowId(watched->winId()));
        insistOnKey(*watched, triesLeft - 1);
    });
}

void PanelPresenter::floatingPanelClosed(bool hadKeyboard) {
    PopoverPanel* shown = nullptr;
    for (PopoverPanel* p : panels()) {
        if (p && p->isVisible())
            shown = p;
    }
    if (!shown || !(hadKeyboard || shown->isKey()))
        return;
    // On the next turn: a preview closed by hiding the panels finds none up by then.
    QPointer<PopoverPanel> panel(shown);
    QTimer::singleShot(0, this, [this, panel] {
        if (!panel || !panel->isVisible())
            return;
        ++keyRequests_;
        panel->takeKeyboardBack();
        // The window manager may leave the keyboard where it fell: ask until it is given.
        if (!panel->isKey()) {
            focus_.activate(FocusTracker::WindowId(panel->winId()));
            insistOnKey(*panel, keyRetries);
        }
    });
}

std::optional<FocusTracker::WindowId> PanelPresenter::hidePanels(bool reactivate) {
    const auto target = std::exchange(returnTo_, std::nullopt);
    // The panels leave the screen first, at once: what follows (a toast, the list read again)
    // takes the main thread a while.
    std::vector<FocusTracker::WindowId> hidden;
    for (PopoverPanel* p : panels()) {
        if (!p)
            continue;
        if (p->isVisible())
            hidden.push_back(FocusTracker::WindowId(p->winId()));
        p->orderOut();
    }
    windows_.sendNow();
    if (services_.withdrawChoice)
        services_.withdrawChoice();
    removeOutsideClickMonitor();
    if (services_.closePreview)
        services_.closePreview();
    if (services_.closeTextEditor)
        services_.closeTextEditor();
    if (services_.reloadNewest)
        services_.reloadNewest();
    if (services_.scheduleIdleTrim)
        services_.scheduleIdleTrim();
    const bool asked = reactivate && target && focus_.activate(*target);
    // Keys typed since the summon key (the one that hides them, or one whose panel was coming
    // up) go where the keyboard goes: let go before it gets there, they would land in the panel
    // going away, or nowhere.
    if (summoning_)
        summoning_->panelsHidden(asked ? target : std::nullopt, std::move(hidden));
    return asked ? target : std::nullopt;
}

std::optional<FocusTracker::WindowId> PanelPresenter::giveKeyboardBack() {
    ++keyRequests_;
    awaitingKey_ = nullptr;
    // Without a window manager to report it, the window in front now is the best guess too.
    followActiveWindow();
    if (returnTo_ && focus_.activate(*returnTo_))
        return returnTo_;
    return std::nullopt;
}

void PanelPresenter::handleOutsideClick() {
    const bool wasVisible = anyPanelVisible();
    if (services_.outsideClick)
        services_.outsideClick();
    if (wasVisible && !anyPanelVisible())
        statusClick_.panelsHiddenByFocusLoss();
}

void PanelPresenter::panelResignedKey(PopoverPanel* panel) {
    // A panel hidden on purpose (replaced by another, or dismissed) gives the keyboard up; only a
    // shown panel losing it means the user went elsewhere.
    if (panel && !panel->isShown())
        return;
    const bool wasVisible = anyPanelVisible();
    if (services_.windowDidResignKey)
        services_.windowDidResignKey(panel);
    if (wasVisible && !anyPanelVisible())
        statusClick_.panelsHiddenByFocusLoss();
    // Kept up (a pinned dock) while the keyboard went to another application.
    if (panel && panel->isVisible() && !QApplication::activeWindow())
        userLeftThePanels();
}

void PanelPresenter::removeOutsideClickMonitor() {
    outsideClickMonitor_.reset();
}

bool PanelPresenter::isOwnPanel(FocusTracker::WindowId window) const {
    for (PopoverPanel* p : panels()) {
        if (p && FocusTracker::WindowId(p->winId()) == window)
            return true;
    }
    return false;
}

bool PanelPresenter::isOwnWindow(FocusTracker::WindowId window) const {
    if (isOwnPanel(window))
        return true;
    // The floating panels beside them (the preview, the text editor) are no place to paste
    // into either. internalWinId() makes no native window where there is none.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [window](const QWidget* w) {
        return w->windowType() == Qt::Tool && FocusTracker::WindowId(w->internalWinId()) == window;
    });
}

void PanelPresenter::listMayHaveLanded() {
    for (PopoverPanel* p : panels()) {
        if (p)
            p->listMayHaveLanded();
    }
}

std::array<PopoverPanel*, 4> PanelPresenter::panels() const {
    return {panel_.get(), inlinePanel_.get(), spotlightPanel_.get(), sidePanel_.get()};
}

PopoverPanel* PanelPresenter::panelFor(DisplayStyle style) const {
    switch (style) {
    case DisplayStyle::popover:
        return panel_.get();
    case DisplayStyle::compact:
        return inlinePanel_.get();
    case DisplayStyle::spotlight:
        return spotlightPanel_.get();
    case DisplayStyle::sidePanel:
        return sidePanel_.get();
    }
    return nullptr;
}

void PanelPresenter::orderOutAllBut(DisplayStyle shownStyle) {
    for (DisplayStyle style : allDisplayStyles) {
        if (style == shownStyle)
            continue;
        if (PopoverPanel* p = panelFor(style))
            p->orderOut();
    }
}

DisplayStyle PanelPresenter::availableStyle(DisplayStyle style) const {
    switch (style) {
    case DisplayStyle::popover:
        return style;
    case DisplayStyle::compact:
        return views_.compact ? style : DisplayStyle::popover;
    case DisplayStyle::spotlight:
        return views_.spotlight ? style : DisplayStyle::popover;
    case DisplayStyle::sidePanel:
        return views_.sidePanel ? style : DisplayStyle::popover;
    }
    return DisplayStyle::popover;
}

// Building the panels: each once, then kept with its view until released.

std::unique_ptr<PopoverPanel> PanelPresenter::buildPanel(DisplayStyle style, QSize size,
                                                         double radius, QWidget* view) {
    auto p = std::make_unique<PopoverPanel>(size, radius, defaults_);
    p->setContentView(view);
    if (services_.listIsComing)
        p->setListIsComing([coming = services_.listIsComing, style] { return coming(style); });
    if (services_.clock)
        p->setKeyWaitClock(*services_.clock);
    // Esc while a choice is prepared closes the panel, taking the choice back.
    if (services_.choice)
        p->followChoice(*services_.choice, [this] { hidePanels(true); });
    PopoverPanel* raw = p.get();
    // Copies made while the history can't be saved are lost at a quit: every panel says so.
    if (services_.notSaving) {
        auto* sign = new UnsavedSign(
            *raw, [raw] { return raw->contentView(); },
            [this, raw] {
                return ThemePalette::forSetting(
                    defaults_.string(defaults::appTheme, defaults::appThemeDefault),
                    raw->palette());
            });
        sign->follow(*services_.notSaving);
    }
    connect(raw, &PopoverPanel::resignedKey, this, [this, raw] { panelResignedKey(raw); });
    // Once given, the keyboard is not asked for again: the user may have gone elsewhere since.
    // The keys typed since the summon shortcut follow.
    connect(raw, &PopoverPanel::becameKey, this, [this] {
        ++keyRequests_;
        if (summoning_)
            summoning_->check();
    });
    connect(raw, &PopoverPanel::moved, this, [this] {
        if (services_.windowDidMove)
            services_.windowDidMove();
        else
            clampToScreen();
    });
    windows_.showOnAllDesktops(*p);
    return p;
}

PopoverPanel& PanelPresenter::makePopoverPanel() {
    if (!panel_) {
        panel_ = buildPanel(DisplayStyle::popover, popoverSize, 10,
                            views_.popover ? views_.popover() : nullptr);
        panel_->setFrameAutosaveName(QLatin1String(popoverAutosaveName));
        emit panelCreated(panel_.get());
    }
    return *panel_;
}

PopoverPanel& PanelPresenter::makeInlinePanel() {
    if (!inlinePanel_) {
        inlinePanel_ = buildPanel(DisplayStyle::compact, inlineSize, 10,
                                  views_.compact(guardedSelect(false), guardedDismiss()));
        emit panelCreated(inlinePanel_.get());
    }
    return *inlinePanel_;
}

PopoverPanel& PanelPresenter::makeSpotlightPanel() {
    if (!spotlightPanel_) {
        spotlightPanel_ = buildPanel(DisplayStyle::spotlight, spotlightSize, 12,
                                     views_.spotlight(guardedSelect(false), guardedDismiss()));
        emit panelCreated(spotlightPanel_.get());
    }
    return *spotlightPanel_;
}

PopoverPanel& PanelPresenter::makeSidePanel() {
    if (!sidePanel_) {
        const auto main = windows_.mainScreen();
        const double height = (main ? main->visibleFrame.height() : sidePanelFallbackHeight) - 16;
        const QSize size(int(panel_placement::sidePanelWidth), qRound(height));
        sidePanel_ = buildPanel(DisplayStyle::sidePanel, size, 14,
                                views_.sidePanel(guardedSelect(true), guardedDismiss()));
        sidePanel_->installEventFilter(this);
        emit panelCreated(sidePanel_.get());
    }
    return *sidePanel_;
}

bool PanelPresenter::releaseUnchosenPanel(DisplayStyle style) {
    std::unique_ptr<PopoverPanel>* owner = nullptr;
    switch (style) {
    case DisplayStyle::popover:
        owner = &panel_;
        break;
    case DisplayStyle::compact:
        owner = &inlinePanel_;
        break;
    case DisplayStyle::spotlight:
        owner = &spotlightPanel_;
        break;
    case DisplayStyle::sidePanel:
        owner = &sidePanel_;
        break;
    }
    if (!*owner || (*owner)->isVisible() || style == currentDisplayStyle())
        return false;
    if (style == DisplayStyle::sidePanel)
        sidePanel_->removeEventFilter(this);
    owner->reset();
    return true;
}

PanelViews::Select PanelPresenter::guardedSelect(bool fromSidePanel) {
    const std::weak_ptr<bool> alive = alive_;
    return [this, alive, fromSidePanel](const ClipboardItem& item) {
        auto a = alive.lock();
        if (!a || !*a)
            return;
        const auto& paste = fromSidePanel ? pasteSelectionFromSidePanel_ : pasteSelection_;
        if (paste)
            paste(item);
    };
}

PanelViews::Dismiss PanelPresenter::guardedDismiss() {
    const std::weak_ptr<bool> alive = alive_;
    return [this, alive] {
        if (auto a = alive.lock(); a && *a)
            hidePanels(true);
    };
}

} // namespace tandle
