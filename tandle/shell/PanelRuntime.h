#pragma once

#include "core/support/Signal.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tandle {

class AccessibilityTrust;
class AppEnvironment;
class DockDrag;
class DockSnapOverlayController;
class Executor;
class HistoryRowActions;
class ImageAnnotatorWindowController;
class InlineCaretModel;
class ItemActions;
class KeyboardHold;
class MessageBoxDialogs;
class MonitorClipboardWriter;
class PanelPresenter;
class PopoverModel;
class PopoverTags;
class PopoverView;
class PresenterPanelHost;
class SelectionPaste;
class SidePanelModel;
class SidePanelView;
class SpotlightHUDController;
class SpotlightHUDModel;
class StoreItemFiles;
class PreviewItemWindows;
class QuickLookWindowController;
class SaveFileDialog;
class TextEditorWindowController;
class UserDefaults;
class WindowSystemX11;
class WebMetadataCache;
class Workspace;
class WorkspaceDirectActions;
class X11Focus;
class X11KeySynthesizer;
struct ClipboardItem;
struct RowEnvironment;

// What the panels need from the application delegate and its runtime. The constructor takes
// the hooks they cannot work without (asserted); the others are optional, as each one says.
struct PanelRuntimeHooks {
    PanelRuntimeHooks(std::function<void(QWidget* panel)> windowDidResignKey,
                      std::function<void()> outsideClick,
                      std::function<void()> startMissingFilePrune,
                      std::function<void()> showPasteStackHUD,
                      std::function<void()> hidePasteStackHUD, std::function<void()> openSettings,
                      std::function<void(const QString& message, double seconds)> showToast);

    // The delegate's focus rules: a panel lost the keyboard, a click landed elsewhere.
    std::function<void(QWidget* panel)> windowDidResignKey;
    std::function<void()> outsideClick;
    std::function<void()> startMissingFilePrune;
    std::function<void()> showPasteStackHUD;
    std::function<void()> hidePasteStackHUD;
    // The presentations' "Settings…" entries.
    std::function<void()> openSettings;
    std::function<void(const QString& message, double seconds)> showToast;

    // Optional: without it (or without a tray) the popover opens where it does with no tray.
    std::function<std::optional<QRect>()> statusItemGeometry; // y down
    // Optional: the memory trim after a while idle; without them none is scheduled.
    std::function<void()> scheduleIdleTrim;
    std::function<void()> cancelIdleTrim;
    // Optional: keeps a moved panel on screen; without it a panel stays where it was dropped.
    std::function<void()> windowDidMove;
    // Optional: the presentations' "Quit Tandle"; without it the application quits at once.
    std::function<void()> quit;
    // Optional: the keyboard held from the summon shortcut's press for the panel it brings up;
    // without it the keys typed meanwhile go where the window system sends them.
    KeyboardHold* keyboardHold = nullptr;
};

// The presentation panels of the running program: the presenter with the popover, the
// spotlight panel and the side dock on the real history, the selection paste, and the item services
// the presentations act through. Main thread.
class PanelRuntime {
public:
    // `linkPreviews` feeds the preview's link cards.
    PanelRuntime(UserDefaults& defaults, Executor& executor, AccessibilityTrust& trust,
                 AppEnvironment& environment, WebMetadataCache& linkPreviews,
                 PanelRuntimeHooks hooks);
    ~PanelRuntime();
    PanelRuntime(const PanelRuntime&) = delete;
    PanelRuntime& operator=(const PanelRuntime&) = delete;

    PanelPresenter& presenter() { return *presenter_; }
    SelectionPaste& paste() { return *paste_; }
    PopoverModel& popoverModel() { return *model_; }
    bool isSidePanelVisible() const;
    // The one preview window and the text editor, which the delegate's focus rules ask about.
    QuickLookWindowController& preview() { return *preview_; }
    TextEditorWindowController& textEditor() { return *textEditor_; }
    QWidget* previewWindow() const;
    QWidget* textEditorWindow() const;
    // The spotlight panel's model, once its panel was first shown.
    SpotlightHUDModel* spotlightModel() { return spotlightModel_.get(); }
    // The one annotation window that every presentation opens images in.
    ImageAnnotatorWindowController& annotator() { return *annotator_; }
    // The side dock's model, once its panel was first shown.
    SidePanelModel* sidePanelModel() { return sidePanelModel_.get(); }
    // The compact list's model, once its panel was first shown.
    InlineCaretModel* compactModel() { return compactModel_.get(); }
    // Frees the hidden panels, views and models of presentations no longer chosen (a user who
    // tried another presentation keeps none of it) and the hidden preview window; each is built
    // again when shown.
    void releaseHiddenWindows();
    // Puts a window of ours on every desktop, as the presentation panels are.
    void showOnAllDesktops(QWidget& window);

private:
    void buildItemServices(UserDefaults& defaults, Executor& executor, AppEnvironment& environment,
                           WebMetadataCache& linkPreviews);
    PopoverView* makePopoverView(UserDefaults& defaults, Executor& executor,
                                 AppEnvironment& environment);
    QWidget* makeSpotlightView(UserDefaults& defaults, Executor& executor,
                               AppEnvironment& environment,
                               std::function<void(const ClipboardItem&)> select,
                               std::function<void()> dismiss);
    QWidget* makeSidePanelView(UserDefaults& defaults, Executor& executor,
                               AppEnvironment& environment,
                               std::function<void(const ClipboardItem&)> select,
                               std::function<void()> dismiss);
    QWidget* makeCompactView(UserDefaults& defaults, Executor& executor,
                             AppEnvironment& environment,
                             std::function<void(const ClipboardItem&)> select,
                             std::function<void()> dismiss);

    PanelRuntimeHooks hooks_;
    AccessibilityTrust& trust_;
    // The window system outlives the presenter, which outlives the popover's model.
    std::unique_ptr<X11Focus> focus_;
    std::unique_ptr<WindowSystemX11> windows_;
    std::unique_ptr<X11KeySynthesizer> keys_;
    std::unique_ptr<MonitorClipboardWriter> writer_;
    std::unique_ptr<PresenterPanelHost> host_;
    std::unique_ptr<StoreItemFiles> files_;
    std::unique_ptr<Workspace> previewWorkspace_;
    WebMetadataCache* linkPreviews_ = nullptr; // the spotlight's link section
    std::unique_ptr<QuickLookWindowController> preview_;
    std::unique_ptr<TextEditorWindowController> textEditor_;
    std::unique_ptr<SaveFileDialog> saveChooser_;
    std::unique_ptr<ImageAnnotatorWindowController> annotator_;
    std::unique_ptr<PreviewItemWindows> itemWindows_;
    std::unique_ptr<WorkspaceDirectActions> directActions_;
    std::unique_ptr<MessageBoxDialogs> dialogs_;
    std::unique_ptr<ItemActions> actions_;
    std::unique_ptr<PopoverModel> model_;
    std::unique_ptr<HistoryRowActions> rowActions_;
    std::unique_ptr<PopoverTags> tags_;
    std::unique_ptr<RowEnvironment> rowEnvironment_;
    // Made with the spotlight panel; the controller goes before the model it follows.
    std::unique_ptr<SpotlightHUDModel> spotlightModel_;
    std::unique_ptr<SpotlightHUDController> spotlightController_;
    // Made with the side dock; the drag of its grip stores and announces the new edge.
    std::unique_ptr<SidePanelModel> sidePanelModel_;
    std::unique_ptr<DockSnapOverlayController> dockOverlay_;
    std::unique_ptr<DockDrag> dockDrag_;
    std::unique_ptr<InlineCaretModel> compactModel_;
    std::unique_ptr<PanelPresenter> presenter_;
    Connection listLanded_;      // the store's changes to the presenter's waiting keys
    Connection spotlightListed_; // ... and the spotlight's own list taken anew
    Connection popoverListed_;   // ... and the popover's and the dock's lists, their field's text
    Connection sidePanelListed_; // handed over
    QPointer<SidePanelView> sidePanelView_; // owned by the dock's panel
    std::unique_ptr<SelectionPaste> paste_;
    PopoverView* popoverView_ = nullptr; // owned by the popover's panel
    QObject stackContext_;               // scopes the paste-stack notice's connection
};

} // namespace tandle
