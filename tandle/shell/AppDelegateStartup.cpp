/*
 * Wires the delegate to its services at launch, then decides when panels hide and when old history
 * goes. Launch takes the paste stack first, because the status item's badge and the stack's change
 * handler read it, then connects the callbacks and posts the missing-file prune and the onboarding
 * check for later. Callbacks reach the delegate through a weak token, self_, which the destructor
 * drops, so late ones do nothing. Focus losses and outside clicks pass through predicates that say
 * whether the panels must stay.
 */
#include "tandle/shell/AppDelegate.h"

#include "core/model/AutoCleanupInterval.h"
#include "core/paste/PasteStack.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/shell/AppEvents.h"
#include "tandle/shell/StatusItem.h"

#include <QWidget>

#include <cassert>
#include <unordered_set>

namespace tandle {

namespace {

AppDelegate* sharedDelegate = nullptr;

template <typename F, typename... Args> void call(const F& f, Args&&... args) {
    if (f)
        f(std::forward<Args>(args)...);
}

template <typename R> R ask(const std::function<R()>& query) {
    return query ? query() : R{};
}

} // namespace

AppDelegate::AppDelegate(AppDelegateServices services, UserDefaults& defaults, Executor& executor)
    : services_(std::move(services)), defaults_(defaults), executor_(executor),
      autoCleanupTimer_(executor), pulseTimer_(executor),
      self_(std::make_shared<AppDelegate*>(this)) {
    sharedDelegate = this;
}

AppDelegate::~AppDelegate() {
    // The token goes first, so callbacks still held by timers, services or the executor find
    // nothing to lock.
    self_.reset();
    // Both connections use the never-released AppEvents object as context, so they would outlive
    // the delegate unless cut here.
    QObject::disconnect(sidePanelEdgeObserver_);
    QObject::disconnect(memoryResignObserver_);
    // A delegate built later may have taken the slot, and then it keeps it.
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
}

AppDelegate& AppDelegate::shared() {
    assert(sharedDelegate && "AppDelegate::shared() before the delegate exists");
    return *sharedDelegate;
}

// Wraps a handler so that it runs only while the delegate exists. The lock keeps the small pointer
// holder alive, not the delegate, so the result must run on the thread that destroys the delegate.
std::function<void()> AppDelegate::weakly(std::function<void(AppDelegate&)> handler) {
    std::weak_ptr<AppDelegate*> weak = self_;
    return [weak, handler = std::move(handler)] {
        if (auto self = weak.lock())
            handler(**self);
    };
}

void AppDelegate::applicationDidFinishLaunching() {
    assert(services_.takeEnvironment && "the delegate needs the application environment");
    pasteStack_ = &services_.takeEnvironment();
    call(services_.startMonitor);
    call(services_.startScreenshots);

    // When monitoring already runs, the start and the focus-loss connection are both skipped.
    if (!ask(services_.memoryIsMonitoring)) {
        call(services_.startMemoryMonitoring);
        // An empty std::function throws when called, so it is not connected at all.
        if (services_.memoryHandleResignActive)
            memoryResignObserver_ =
                QObject::connect(&AppEvents::shared(), &AppEvents::applicationDidResignActive,
                                 &AppEvents::shared(), services_.memoryHandleResignActive);
    }

    setupStatusItem();
    // "Automatically check for updates" holds from launch, not from the first opening of the
    // settings window.
    call(services_.startUpdater);

    call(services_.setOnInsert, weakly([](AppDelegate& d) { d.startIconPulse(); }));
    pasteStack_->setOnChange(weakly([](AppDelegate& d) { d.pasteStackDidChange(); }));

    // weakly() wraps only handlers without further arguments; this one takes a preview, so it
    // locks the token itself.
    std::weak_ptr<AppDelegate*> weak = self_;
    auto showPreview = [weak](const PasteboardPreview& preview) {
        if (auto self = weak.lock()) {
            (*self)->pasteboardPreview_ = preview;
            (*self)->updateStatusTitle();
        }
    };
    call(services_.setOnPasteboardChange, showPreview);
    // The clipboard is read without blocking, so the title follows once its owner answered.
    call(services_.readPasteboardPreview, showPreview);

    call(services_.setHotkeyTrigger,
         weakly([](AppDelegate& d) { call(d.services_.togglePanel, false); }));
    call(services_.registerHotkey);

    // The queued connection places the dock in a later turn of the event loop, after the code that
    // emitted the signal has returned.
    sidePanelEdgeObserver_ =
        QObject::connect(&AppEvents::shared(), &AppEvents::sidePanelEdgeDidChange,
                         &AppEvents::shared(), weakly([](AppDelegate& d) {
                             if (ask(d.services_.isSidePanelVisible))
                                 call(d.services_.placeSidePanel);
                         }),
                         Qt::QueuedConnection);

    startMissingFilePrune();

    performAutoCleanup();
    autoCleanupTimer_.start(autoCleanupIntervalSeconds,
                            weakly([](AppDelegate& d) { d.performAutoCleanup(); }));

    executor_.postMainAfter(onboardingDelaySeconds,
                            weakly([](AppDelegate& d) { d.showOnboardingIfNeeded(); }));
}

void AppDelegate::applicationDidBecomeActive() {
    startMissingFilePrune();
}

void AppDelegate::applicationWillTerminate() {
    autoCleanupTimer_.stop();
}

// Gives an empty text for 0, the singular sentence for 1, and "3 missing files were removed from
// history" for 3.
QString AppDelegate::missingFilesMessage(std::size_t count) {
    if (count == 0)
        return {};
    if (count == 1)
        return QStringLiteral("Missing file was removed from history");
    return QStringLiteral("%1 missing files were removed from history").arg(count);
}

void AppDelegate::startMissingFilePrune() {
    // Each run reports only what it removed itself; runs may overlap.
    executor_.postMain(weakly([](AppDelegate& d) {
        const std::size_t removed =
            d.services_.pruneMissingFiles ? d.services_.pruneMissingFiles() : 0;
        if (removed > 0)
            call(d.services_.showToast, missingFilesMessage(removed), missingFileToastSeconds);
    }));
}

// Turns the stored setting into an interval and that into an age in seconds. An unknown value, or
// an interval without an age, leaves maxAge empty and nothing is deleted.
void AppDelegate::performAutoCleanup() {
    const QString stored =
        defaults_.string(defaults::autoCleanupInterval, defaults::autoCleanupIntervalDefault);
    const auto interval = autoCleanupIntervalFromRawValue(stored.toStdString());
    const auto maxAge = interval ? timeInterval(*interval) : std::nullopt;
    if (!maxAge || !services_.pruneOlderThan)
        return;
    const std::vector<Uuid> deleted = services_.pruneOlderThan(*maxAge);
    if (deleted.empty() || !pasteStack_)
        return;
    // Stack items picked from search results may lie beyond the store's window: only what
    // the clean-up deleted leaves the stack.
    const std::unordered_set<Uuid> gone(deleted.begin(), deleted.end());
    // The predicate is true for items to keep: with A, B and C stacked and B and X deleted, A and
    // C stay.
    pasteStack_->pruneKeeping(
        [&gone](const ClipboardItem& item) { return !gone.contains(item.id); });
}

void AppDelegate::showOnboardingIfNeeded() {
    if (!defaults_.boolean(defaults::hasCompletedOnboarding, false))
        call(services_.showOnboarding);
}

void AppDelegate::pasteStackDidChange() {
    if (!pasteStack_)
        return;
    if (pasteStack_->isActive())
        call(services_.showStackHUD);
    else
        call(services_.hideStackHUD);
    emit AppEvents::shared().pasteStackDidChange();
    // While the icon pulses, the pulse's end brings the badge up to date.
    if (!isPulsing())
        updateStackBadge();
}

bool AppDelegate::sidePanelIsPinnedUp() const {
    return ask(services_.isSidePanelVisible) &&
           defaults_.boolean(defaults::sidePanelPinned, defaults::sidePanelPinnedDefault);
}

// A modal window counts just by existing; the preview, editor and onboarding windows must also be
// visible.
bool AppDelegate::keepsPanelsOnApplicationFocusLoss() const {
    const auto visible = [](QWidget* window) { return window && window->isVisible(); };
    return ask(services_.modalWindow) || visible(ask(services_.previewWindow)) ||
           visible(ask(services_.textEditorWindow)) || visible(ask(services_.onboardingWindow)) ||
           sidePanelIsPinnedUp();
}

// Asks panelAwaitsKey as well, because a late report of an old focus loss would otherwise hide a
// panel that was just shown. An outside click is no such report, so handleOutsideClick does not
// ask.
void AppDelegate::handleResignActive() {
    if (keepsPanelsOnApplicationFocusLoss() || ask(services_.panelAwaitsKey))
        return;
    call(services_.hidePanels, false);
}

void AppDelegate::handleOutsideClick() {
    if (!keepsPanelsOnApplicationFocusLoss())
        call(services_.hidePanels, false);
}

// Stricter than the application-wide check: a preview or editor that is merely visible does not
// keep the panels, it must be part of the focus change. Onboarding still counts when visible.
bool AppDelegate::keepsPanelsOnFocusLoss(QWidget* resigned) const {
    if (ask(services_.modalWindow))
        return true;
    QWidget* key = ask(services_.keyWindow);
    // Matches the window that lost the focus or the one that has it now, so moving into or out of
    // a preview both count. The null test stops a missing window from matching a null key window.
    const auto holdsFocus = [&](QWidget* window) {
        return window && (window == resigned || window == key);
    };
    if (holdsFocus(ask(services_.previewWindow)) || holdsFocus(ask(services_.textEditorWindow)))
        return true;
    QWidget* onboarding = ask(services_.onboardingWindow);
    if (holdsFocus(onboarding) || (onboarding && onboarding->isVisible()))
        return true;
    return sidePanelIsPinnedUp();
}

void AppDelegate::windowDidResignKey(QWidget* window) {
    if (!keepsPanelsOnFocusLoss(window))
        call(services_.hidePanels, false);
}

void AppDelegate::windowDidMove() {
    call(services_.clampToScreen);
}

} // namespace tandle
