/*
 * Wires the presentation panels to the clipboard history: it builds the services, models and
 * views, hands the presenter closures that reach back into them, and takes them down again. The
 * constructor goes from the item services to the actions, the popover's model, the presenter and
 * last the paste. Views come later, through factories the presenter calls, and each leaves its
 * model and helpers in members here. Many closures hold this object and look a member up only when
 * called, which lets parts that need each other be built one after the other. Whatever a view
 * draws on has to outlive it, so teardown always starts with the panel.
 */
#include "tandle/shell/PanelRuntime.h"

#include "core/support/Clock.h"

#include <cassert>
#include <chrono>

#include "tandle/annotation/ImageAnnotatorWindowController.h"
#include "tandle/compact/InlineCaretModel.h"
#include "tandle/compact/InlineCaretView.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/dock/SidePanelView.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/PlatformFactory.h"
#include "tandle/platform/SaveFileDialog.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/platform/WindowSystemX11.h"
#include "tandle/platform/Workspace.h"
#include "tandle/platform/X11Focus.h"
#include "tandle/platform/X11KeySynthesizer.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/PopoverPieceSet.h"
#include "tandle/popover/PopoverTags.h"
#include "tandle/popover/PopoverView.h"
#include "tandle/popover/RowContent.h"
#include "tandle/presentation/Dialogs.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/preview/QuickLookPanel.h"
#include "tandle/preview/QuickLookWindowController.h"
#include "tandle/preview/TextEditorPanel.h"
#include "tandle/preview/TextEditorWindowController.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/AppEvents.h"
#include "tandle/shell/DockDrag.h"
#include "tandle/shell/DockDragArea.h"
#include "tandle/shell/DockSnapOverlayController.h"
#include "tandle/shell/ItemServicesImpl.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/SelectionPaste.h"
#include "tandle/spotlight/SpotlightHUDController.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/system/AppIconCache.h"
#include "tandle/system/FileExistenceCache.h"
#include "tandle/system/RelativeTimeText.h"
#include "tandle/system/ThumbnailCache.h"

namespace tandle {

// The parameters bear the members' names: inside the initialiser's parentheses the name means the
// parameter, which is moved from there. The optional hooks are no parameters; they start empty and
// are assigned by the caller before the struct goes to PanelRuntime.
PanelRuntimeHooks::PanelRuntimeHooks(
    std::function<void(QWidget* panel)> windowDidResignKey, std::function<void()> outsideClick,
    std::function<void()> startMissingFilePrune, std::function<void()> showPasteStackHUD,
    std::function<void()> hidePasteStackHUD, std::function<void()> openSettings,
    std::function<void(const QString& message, double seconds)> showToast)
    : windowDidResignKey(std::move(windowDidResignKey)), outsideClick(std::move(outsideClick)),
      startMissingFilePrune(std::move(startMissingFilePrune)),
      showPasteStackHUD(std::move(showPasteStackHUD)),
      hidePasteStackHUD(std::move(hidePasteStackHUD)), openSettings(std::move(openSettings)),
      showToast(std::move(showToast)) {
    // The this-> matters: the bare names are the parameters, already moved from, so testing them
    // would say nothing about what was stored. An assert is compiled out under NDEBUG, where an
    // empty hook would first show as std::bad_function_call when called.
    assert(this->windowDidResignKey && this->outsideClick && this->startMissingFilePrune &&
           this->showPasteStackHUD && this->hidePasteStackHUD && this->openSettings &&
           this->showToast && "the panels need every required hook");
}

// The referenced arguments are kept by reference or captured in closures, so they must outlive
// this object. The hooks are copied into the services from hooks_ and not moved, because views
// built much later read the same hooks again.
PanelRuntime::PanelRuntime(UserDefaults& defaults, Executor& executor, AccessibilityTrust& trust,
                           AppEnvironment& environment, WebMetadataCache& linkPreviews,
                           PanelRuntimeHooks hooks)
    : hooks_(std::move(hooks)), trust_(trust), focus_(std::make_unique<X11Focus>()),
      windows_(std::make_unique<WindowSystemX11>()), keys_(std::make_unique<X11KeySynthesizer>()),
      linkPreviews_(&linkPreviews) {
    // Has to come first: the actions below dereference the writer, host, files, dialogs and other
    // services made there. The closures made there name presenter_ and paste_, which are still
    // null now, so none of them may run before this constructor is through.
    buildItemServices(defaults, executor, environment, linkPreviews);
    // The services are handed over as references into unique_ptr members. Those pointers are
    // filled once and not replaced later, which keeps the references valid for as long as the
    // actions live.
    actions_ =
        std::make_unique<ItemActions>(environment.store, defaults, executor,
                                      ItemActions::Services{*writer_, *host_, *itemWindows_,
                                                            *files_, *directActions_, *dialogs_});
    // The model is older than the presenter and, at the end, outlives it. Its panel lookup
    // therefore tests presenter_ and answers null in both stretches.
    model_ = std::make_unique<PopoverModel>(
        environment.store, environment.pasteStack, defaults, executor, *actions_,
        PopoverServices{
            hooks_.startMissingFilePrune, hooks_.showPasteStackHUD, hooks_.hidePasteStackHUD,
            [this]() -> QWidget* { return presenter_ ? presenter_->panel() : nullptr; }});

    // The popover's stack mirror and its cancel banner follow every change of the stack, also
    // while the popover stays open.
    QObject::connect(&AppEvents::shared(), &AppEvents::pasteStackDidChange, &stackContext_,
                     [this] { model_->refreshStackState(); });

    PanelPresenterServices ps;
    // Two ways lead to no frame: no hook was given, or the hook has no geometry to tell.
    // PanelPresenter::positionPopover then gives no position either.
    ps.statusItemButtonFrame = [this]() -> std::optional<Rect> {
        const std::optional<QRect> geometry =
            hooks_.statusItemGeometry ? hooks_.statusItemGeometry() : std::nullopt;
        if (!geometry)
            return std::nullopt;
        // The hook measures with y down, while the placing formulas work in y-up points, so the
        // flip belongs here, before the frame is compared with any screen.
        return windows_->toYUp(*geometry);
    };
    // Unlike the required hooks, the idle trim, windowDidMove and keyboardHold may be empty or
    // null, and they are passed on just so.
    ps.scheduleIdleTrim = hooks_.scheduleIdleTrim;
    ps.cancelIdleTrim = hooks_.cancelIdleTrim;
    ps.startMissingFilePrune = hooks_.startMissingFilePrune;
    ps.reloadNewest = [&environment] { environment.store.resetToInitialPage(); };
    ps.followOutsideChanges = [&environment] { environment.store.followOutsideChanges(); };
    // The spotlight lists a copy of its own, after a pause in typing; the other presentations
    // read the store's list as it is, once their field has handed its text over.
    ps.listIsComing = [this, &environment](DisplayStyle style) {
        // Once its controller exists, the spotlight's own list decides alone. Before that there is
        // no such list to ask, and the question falls through to the store.
        if (style == DisplayStyle::spotlight && spotlightController_)
            return spotlightController_->listIsComing();
        // Each view is asked only for its own style and only while it exists. For the compact
        // style both brackets are false, so the store's answer below is the whole answer.
        const bool typedQueryComing =
            (style == DisplayStyle::popover && popoverView_ && popoverView_->queryOnItsWay()) ||
            (style == DisplayStyle::sidePanel && sidePanelView_ && sidePanelView_->queryOnItsWay());
        return typedQueryComing || environment.store.filteredListIsComing();
    };
    ps.withdrawChoice = [this] { actions_->withdrawChoice(); };
    // A plain address into actions_, as the next line's is into the store: the presenter must be
    // gone before either. The destructor sees to the first by resetting presenter_ while actions_
    // still stands.
    ps.choice = &actions_->choice;
    ps.notSaving = &environment.store.notSaving;
    ps.closePreview = [this] { preview_->closePreview(); };
    ps.closeTextEditor = [this] { textEditor_->close(); };
    ps.windowDidResignKey = hooks_.windowDidResignKey;
    ps.outsideClick = hooks_.outsideClick;
    ps.windowDidMove = hooks_.windowDidMove;
    ps.keyboardHold = hooks_.keyboardHold;
    ps.willShow = [](DisplayStyle style) {
        AppEvents& events = AppEvents::shared();
        switch (style) {
        case DisplayStyle::compact:
            emit events.inlinePanelWillShow();
            break;
        case DisplayStyle::spotlight:
            emit events.spotlightPanelWillShow();
            break;
        case DisplayStyle::sidePanel:
            emit events.sidePanelWillShow();
            break;
        // The popover has no such notice. The other three are heard by connections made in the
        // view factories below.
        case DisplayStyle::popover:
            break;
        }
    };
    // The popover's view is made once its panel exists: hosting it sets it as the panel's
    // content and hands the panel's key status to the model.
    PanelViews views;
    // The factories run when the presenter builds a panel, not here. The captured references must
    // therefore stay good for as long as the presenter may build one, which includes building
    // again after releaseHiddenWindows.
    views.spotlight = [this, &defaults, &executor, &environment](PanelViews::Select select,
                                                                 PanelViews::Dismiss dismiss) {
        return makeSpotlightView(defaults, executor, environment, std::move(select),
                                 std::move(dismiss));
    };
    views.sidePanel = [this, &defaults, &executor, &environment](PanelViews::Select select,
                                                                 PanelViews::Dismiss dismiss) {
        return makeSidePanelView(defaults, executor, environment, std::move(select),
                                 std::move(dismiss));
    };
    views.compact = [this, &defaults, &executor, &environment](PanelViews::Select select,
                                                               PanelViews::Dismiss dismiss) {
        return makeCompactView(defaults, executor, environment, std::move(select),
                               std::move(dismiss));
    };
    // The services and views are moved in, so anything still to be set in them has to be set above
    // this line.
    presenter_ = std::make_unique<PanelPresenter>(defaults, *windows_, *focus_, std::move(ps),
                                                  std::move(views));
    listLanded_ = environment.store.changed.connect([this] { presenter_->listMayHaveLanded(); });
    // ... and a field's text handed over to its list.
    popoverListed_ = model_->changed.connect([this] {
        if (presenter_)
            presenter_->listMayHaveLanded();
    });
    QObject::connect(presenter_.get(), &PanelPresenter::panelCreated, presenter_.get(),
                     [this, &defaults, &executor, &environment](PopoverPanel* panel) {
                         // The signal is not the popover's alone, so other panels are turned away
                         // by comparing pointers. This relies on the presenter having stored the
                         // popover's panel before it emits.
                         if (panel != presenter_->panel())
                             return;
                         // The view is kept as a bare pointer, since the panel that hosts it on
                         // the next line owns it. releaseHiddenWindows has to clear the pointer
                         // once that panel is gone.
                         popoverView_ = makePopoverView(defaults, executor, environment);
                         popoverView_->hostIn(*panel);
                     });
    // Every presentation's choice takes the popover's road: the paste waits for the write.
    paste_ = std::make_unique<SelectionPaste>(
        *presenter_, *focus_, *keys_, trust_, executor, defaults,
        [this](const ClipboardItem& item, std::function<void()> paste) {
            actions_->choose(item, {false, std::move(paste)});
        });
    // The paste needs the presenter and the presenter needs the paste, so the handlers are given
    // only now that both exist. The side dock gets a handler of its own.
    presenter_->setPasteHandlers(
        [this](const ClipboardItem& item) { paste_->pasteSelection(item); },
        [this](const ClipboardItem& item) { paste_->pasteSelectionFromSidePanel(item); });
}

// Runs before any member is destroyed, so the panels go while the models and item services still
// stand. Left to the members' own order, the connections and sidePanelView_, declared after
// presenter_, would go before it.
PanelRuntime::~PanelRuntime() {
    // These two are cut first, so that a change either model signals while its view is being
    // destroyed does not call into the presenter.
    popoverListed_.disconnect();
    sidePanelListed_.disconnect();
    // The panels (and the popover's view on the model) go before the model they draw.
    paste_.reset();
    // reset() empties the pointer before it deletes the presenter, so closures that test
    // presenter_ already find it null while the panels are closing.
    presenter_.reset();
}

// Builds from the bottom up: tags, row actions that use the tags, the row environment that refers
// to the actions, then the view over all of them. releaseHiddenWindows undoes this in the opposite
// order.
PopoverView* PanelRuntime::makePopoverView(UserDefaults& defaults, Executor& executor,
                                           AppEnvironment& environment) {
    HistoryStore& store = environment.store;
    RowHooks rowHooks;
    rowHooks.removeScreenshotAfterPaste = [&environment](const ClipboardItem& item) {
        environment.monitor.removeScreenshotAfterPaste(item, environment.store);
    };
    rowHooks.isMissingOnDisk = [&store](const ClipboardItem& item) {
        return FileExistenceCache::shared().isMissingOnDisk(item, store);
    };
    tags_ = std::make_unique<PopoverTags>(*model_, store, *dialogs_);
    // Captures the tags object itself, not this, so the hook is good only for the tags made just
    // above. A rebuilt view gets new tags and a new hook together.
    rowHooks.tagSubmenu = [tags = tags_.get()](const ClipboardItem& item) {
        return tags->rowTagSubmenu(item);
    };
    rowActions_ = std::make_unique<HistoryRowActions>(*model_, *actions_, store, defaults,
                                                      std::move(rowHooks));
    rowEnvironment_ = std::make_unique<RowEnvironment>(RowEnvironment{
        *rowActions_, executor, ThumbnailCache::shared(),
        [](const ClipboardItem& item) { return sourceAppIcon(item, AppIconCache::shared()); }});
    ScreenshotIntake intake;
    intake.chooseFolder = [&environment] { return environment.screenshotFolder.chooseFolder(); };
    intake.isWatcherReady = [&environment] { return environment.screenshots.ready(); };
    intake.setWatcherReady = [&environment](bool ready) {
        environment.screenshots.setReady(ready);
    };
    intake.startFolderWatch = [&environment] { environment.screenshots.startFolderWatch(); };
    intake.scanFolder = [&environment](bool initial) {
        environment.screenshots.scanFolder(initial);
    };
    // The choice between the given quit hook and the plain application quit is made here, once per
    // view, so the pieces get a callable in either case.
    PopoverPieceServices pieceServices{
        *rowActions_,
        defaults,
        *tags_,
        [](const std::string& bundleID) {
            return AppIconCache::shared().icon(QString::fromStdString(bundleID));
        },
        hooks_.openSettings,
        hooks_.quit ? hooks_.quit : [] { QCoreApplication::quit(); }};
    // Folder access and the time are passed as functions, so the view reads their present value at
    // each call and not the one from when it was built.
    return new PopoverView(PopoverLayoutServices{
        *rowEnvironment_, defaults, std::move(intake),
        [&environment] { return environment.screenshotFolder.hasAccess.get(); },
        [] { return SystemClock::shared().now(); }, popoverPieces(pieceServices)});
}

// The controller refers to the model and the view to both, hence the order of making. The
// connection to the showing notice has the view as its context: Qt drops it with the view, so the
// captured controller is not called after the panel has gone, provided the panel goes first.
QWidget* PanelRuntime::makeSpotlightView(UserDefaults& defaults, Executor& executor,
                                         AppEnvironment& environment,
                                         std::function<void(const ClipboardItem&)> select,
                                         std::function<void()> dismiss) {
    SpotlightHUDServices services;
    services.showPasteStackHUD = hooks_.showPasteStackHUD;
    services.openSettings = hooks_.openSettings;
    services.notify = [this](const QString& message) { hooks_.showToast(message, 1.5); };
    spotlightModel_ = std::make_unique<SpotlightHUDModel>(environment.store, environment.pasteStack,
                                                          defaults, *actions_, std::move(select),
                                                          std::move(dismiss), std::move(services));
    spotlightController_ =
        std::make_unique<SpotlightHUDController>(*spotlightModel_, environment.store, executor);
    // The store's own signal does not tell when the spotlight's separate list is ready, so the
    // presenter needs this second one to look again at what it holds back.
    spotlightListed_ =
        spotlightController_->listTaken.connect([this] { presenter_->listMayHaveLanded(); });
    SpotlightResultList::Sources rowSources;
    rowSources.icon = [](const ClipboardItem& item) {
        // An item without a source passes nullopt on to the cache. The QString is wrapped in
        // std::optional because a bare QString and nullopt have no common type for the two arms.
        return AppIconCache::shared().icon(
            item.sourceBundleID ? std::optional(QString::fromStdString(*item.sourceBundleID))
                                : std::nullopt);
    };
    auto* view = new SpotlightHUDView(*spotlightModel_, *spotlightController_,
                                      ThumbnailCache::shared(), rowSources);
    view->setLinkServices(*linkPreviews_, *previewWorkspace_);
    // The first showing is told before the panel exists; the view sees it as coming on screen.
    QObject::connect(&AppEvents::shared(), &AppEvents::spotlightPanelWillShow, view,
                     [controller = spotlightController_.get()] { controller->panelWillShow(); });
    return view;
}

QWidget* PanelRuntime::makeSidePanelView(UserDefaults& defaults, Executor& executor,
                                         AppEnvironment& environment,
                                         std::function<void(const ClipboardItem&)> select,
                                         std::function<void()> dismiss) {
    HistoryStore& store = environment.store;
    // The edge is not passed along with the notice: PanelPresenter::placeSidePanel reads it from
    // the defaults. It must be stored there before the notice goes out, or the dock would be
    // placed at the old edge.
    SidePanelServices sideServices{hooks_.openSettings, {}};
    // The header's edge menu moves the panel as the grip's drag does.
    sideServices.edgeDidChange = [] { emit AppEvents::shared().sidePanelEdgeDidChange(); };
    sidePanelModel_ =
        std::make_unique<SidePanelModel>(store, defaults, executor, *actions_, std::move(select),
                                         std::move(dismiss), std::move(sideServices));
    SidePanelCellServices services{
        executor,
        ThumbnailCache::shared(),
        [&store](const ClipboardItem& item) { return store.imageURL(item); },
        [](const ClipboardItem& item) { return sourceAppIcon(item, AppIconCache::shared()); },
        [](const ClipboardItem& item) {
            // The age is worked out against the clock at each call, so a cell that asks again gets
            // a text that has moved on.
            return QString::fromStdString(relativeTimeText(item, SystemClock::shared().now()));
        },
        {}};
    auto* view = new SidePanelView(*sidePanelModel_, std::move(services));
    // Kept in a QPointer, which turns null by itself when the panel deletes the view. That is why
    // releaseHiddenWindows clears popoverView_ but not this one.
    sidePanelView_ = view;
    sidePanelListed_ = sidePanelModel_->changed.connect([this](const SidePanelState&) {
        if (presenter_)
            presenter_->listMayHaveLanded();
    });
    // Made before the drag, which refers to it, and released after it.
    dockOverlay_ = std::make_unique<DockSnapOverlayController>();
    dockDrag_ = std::make_unique<DockDrag>(
        *dockOverlay_, defaults, [] { emit AppEvents::shared().sidePanelEdgeDidChange(); });
    // The grip refers to dockDrag_, so the drag may be reset only after the panel, and the view
    // with it, has gone.
    view->setGripHandle(new DockDragArea(*dockDrag_));
    // The first showing is told before the panel exists; the view sees it as coming on screen.
    QObject::connect(&AppEvents::shared(), &AppEvents::sidePanelWillShow, view,
                     [model = sidePanelModel_.get()] { model->requestSearchFocus(); });
    return view;
}

QWidget* PanelRuntime::makeCompactView(UserDefaults& defaults, Executor& executor,
                                       AppEnvironment& environment,
                                       std::function<void(const ClipboardItem&)> select,
                                       std::function<void()> dismiss) {
    InlineCaretServices services;
    services.showPasteStackHUD = hooks_.showPasteStackHUD;
    services.openSettings = hooks_.openSettings;
    Clipboard& clipboard = environment.pasteboard();
    // Only the text is handed on; other formats on the clipboard are dropped, and the optional
    // lets the reader tell no text from an empty one.
    services.readClipboardText =
        [&clipboard](std::function<void(const std::optional<QString>&)> done) {
            // A clipboard owner that never answers must not hold the panel up.
            clipboard.readContents(
                std::chrono::milliseconds(500),
                [done = std::move(done)](ClipboardContents contents) { done(contents.string); });
        };
    services.writeClipboardText = [&clipboard](const QString& text) {
        // Clearing has to come before the write; the other way round it would take away the text
        // just put there.
        clipboard.clear();
        ClipboardWrite write;
        write.text = text;
        clipboard.write(write);
    };
    compactModel_ = std::make_unique<InlineCaretModel>(
        environment.store, environment.pasteStack, defaults, executor, *actions_, std::move(select),
        std::move(dismiss), std::move(services));
    auto* view = new InlineCaretView(*compactModel_, executor, ThumbnailCache::shared());
    // The first showing is told before the panel exists; the view counts coming on screen.
    QObject::connect(&AppEvents::shared(), &AppEvents::inlinePanelWillShow, view,
                     [model = compactModel_.get()] { model->resetForShow(); });
    return view;
}

// Order counts here too: the text editor takes the preview, the annotator takes the save dialog,
// and the item windows take preview, editor and annotator.
void PanelRuntime::buildItemServices(UserDefaults& defaults, Executor& executor,
                                     AppEnvironment& environment, WebMetadataCache& linkPreviews) {
    writer_ = std::make_unique<MonitorClipboardWriter>(environment.monitor, environment.store);
    host_ = std::make_unique<PresenterPanelHost>(
        [this](bool reactivate) { presenter_->hidePanels(reactivate); },
        // The same bounded wait for the remembered window as the other presentations' paste.
        [this] { paste_->hidePanelsAndPaste(); },
        [this](const QString& message, double seconds) { hooks_.showToast(message, seconds); });
    files_ = std::make_unique<StoreItemFiles>(environment.store, FileExistenceCache::shared(),
                                              environment.screenshotFolder);
    // This workspace is shared by the preview and the spotlight's link section. The direct actions
    // below are given one of their own, which they take over.
    previewWorkspace_ = makeWorkspace();
    QuickLookViewServices previewView{linkPreviews, *previewWorkspace_};
    previewView.appTheme = [&defaults] {
        return defaults.string(defaults::appTheme, defaults::appThemeDefault);
    };
    previewView.appIcon = [](const std::string& bundleID) {
        return AppIconCache::shared().icon(QString::fromStdString(bundleID));
    };
    previewView.hidePanels = [this](bool reactivate) { presenter_->hidePanels(reactivate); };
    // The item windows are built from the preview further down, so the preview cannot be given
    // them outright. Going through the member at call time closes the circle.
    previewView.showAnnotator = [this](const ClipboardItem& item, const QImage& image) {
        itemWindows_->showAnnotator(item, image);
    };
    preview_ = std::make_unique<QuickLookWindowController>(
        QuickLookWindowController::Services{environment.store, executor, *windows_, *files_,
                                            *writer_},
        std::move(previewView));
    textEditor_ = std::make_unique<TextEditorWindowController>(TextEditorWindowController::Services{
        environment.store, executor, *windows_, *preview_, [](const std::string& bundleID) {
            return AppIconCache::shared().icon(QString::fromStdString(bundleID));
        }});
    saveChooser_ = std::make_unique<SaveFileDialog>();
    annotator_ = std::make_unique<ImageAnnotatorWindowController>(
        ImageAnnotatorServices{
            SystemClock::shared(),
            executor,
            environment.monitor,
            environment.store,
            *saveChooser_,
            [this](const QString& message, double seconds) { hooks_.showToast(message, seconds); },
            {}},
        *focus_);
    itemWindows_ = std::make_unique<PreviewItemWindows>(*preview_, *textEditor_, *annotator_);
    // The presentations are driven from their search fields: when the preview goes, the one it
    // was opened from has the keyboard there again.
    preview_->onClosed = [this](bool hadKeyboard) {
        // The preview outlives the presenter in the destructor, so a preview that closes that late
        // finds null here and gives the keyboard to nobody.
        if (presenter_)
            presenter_->floatingPanelClosed(hadKeyboard);
    };
    directActions_ = std::make_unique<WorkspaceDirectActions>(
        makeWorkspace(),
        [&environment](const QString& text) {
            ClipboardWrite write;
            write.text = text;
            environment.pasteboard().write(write);
        },
        [&environment] { environment.monitor.syncAfterOwnWrite(); },
        [this](const QString& message) {
            hooks_.showToast(message, DirectActionHandler::noticeSeconds);
        });
    dialogs_ = std::make_unique<MessageBoxDialogs>();
}

// Each block runs only when the presenter reports that it let the panel go; a panel that stays
// keeps its model and helpers. Models are made anew by the factories, so pointers from
// spotlightModel(), sidePanelModel() or compactModel() must not be kept across this call.
void PanelRuntime::releaseHiddenWindows() {
    // Each view goes with its panel before the model it draws. The popover's model stays: it
    // keeps the popover's search and filters for its next showing.
    if (presenter_->releaseUnchosenPanel(DisplayStyle::popover)) {
        // listIsComing tests this pointer before using it, so it must not go on pointing at the
        // deleted view.
        popoverView_ = nullptr;
        rowEnvironment_.reset();
        rowActions_.reset();
        tags_.reset();
    }
    if (presenter_->releaseUnchosenPanel(DisplayStyle::compact))
        compactModel_.reset();
    if (presenter_->releaseUnchosenPanel(DisplayStyle::spotlight)) {
        // The controller follows the model, so it goes first.
        spotlightController_.reset();
        spotlightModel_.reset();
    }
    if (presenter_->releaseUnchosenPanel(DisplayStyle::sidePanel)) {
        // Cut before the model goes; the next makeSidePanelView connects to the new model.
        sidePanelListed_.disconnect();
        sidePanelModel_.reset();
        dockDrag_.reset();
        dockOverlay_.reset();
    }
    preview_->releaseHiddenWindow();
}

QWidget* PanelRuntime::previewWindow() const {
    return preview_->windowIfBuilt();
}

QWidget* PanelRuntime::textEditorWindow() const {
    return textEditor_->windowIfBuilt();
}

void PanelRuntime::showOnAllDesktops(QWidget& window) {
    windows_->showOnAllDesktops(window);
}

bool PanelRuntime::isSidePanelVisible() const {
    // There may be no dock panel, before its first showing or after a release, and that counts as
    // not visible.
    return presenter_->sidePanel() && presenter_->sidePanel()->isVisible();
}

} // namespace tandle
