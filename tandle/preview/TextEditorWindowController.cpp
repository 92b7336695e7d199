/*
 * Runs the life of the editor window: show loads an item into the view model, builds the window if
 * needed and brings it up, while close and windowWillClose empty the model again. The view gets
 * the model and a close callback, and saving goes through the onSave set by show. Callbacks hold a
 * weak pointer to self_, so they do nothing once the controller is gone.
 */
#include "tandle/preview/TextEditorWindowController.h"

#include "core/store/HistoryStore.h"
#include "tandle/platform/WindowSystem.h"
#include "tandle/presentation/EditableText.h"
#include "tandle/preview/PreviewPlacement.h"
#include "tandle/preview/QuickLookWindowController.h"
#include "tandle/preview/TextEditorModalView.h"
#include "tandle/preview/TextEditorPanel.h"

namespace tandle {

// viewModel_ takes its executor from services_, which is declared before it and so is ready. self_
// is declared last and destroyed first, so a callback fired while the window or model is being
// torn down finds it expired.
TextEditorWindowController::TextEditorWindowController(Services services)
    : services_(std::move(services)), viewModel_(services_.executor),
      self_(std::make_shared<TextEditorWindowController*>(this)) {
    std::weak_ptr<TextEditorWindowController*> weak = self_;
    viewModel_.onCancel = [weak] {
        if (const auto self = weak.lock())
            (*self)->close();
    };
}

TextEditorPanel* TextEditorWindowController::window() {
    if (!window_)
        setupPanel();
    return window_.get();
}

TextEditorWindowController::~TextEditorWindowController() = default;

bool TextEditorWindowController::show(const ClipboardItem& item) {
    const std::optional<ClipboardItem> editable = editableText(services_.store, item);
    // Calling window() here also builds the window, which the code below uses through window_.
    if (!editable || !window())
        return false;
    viewModel_.item.set(editable);
    viewModel_.text.set(*editable->text);
    viewModel_.originalText.set(*editable->text);
    HistoryStore& store = services_.store;
    // The item is captured by value because the callback outlives the argument of show.
    viewModel_.onSave = [&store, item](const std::string& text) { store.updateText(item, text); };
    // A visible editor takes the new item but stays where the user put it. Without a main screen
    // the window is not moved either.
    if (!isVisible_) {
        const QRect current = window_->frameGeometry();
        const Size size{double(current.width()), double(current.height())};
        if (const std::optional<ScreenFrames> main = services_.windows.mainScreen()) {
            const Point origin = preview_placement::centred(main->visibleFrame, size);
            window_->move(services_.windows.toWindowSystem(Rect{origin, size}).topLeft());
        }
    }
    window_->makeKeyAndOrderFront();
    isVisible_ = true;
    return true;
}

void TextEditorWindowController::close() {
    // Comes before the visibility check, so an editing preview is closed even when this editor is
    // hidden.
    if (services_.preview.viewModel().isEditing.get())
        services_.preview.closePreview();
    if (!isVisible_)
        return;
    if (window_)
        window_->orderOut();
    viewModel_.reset();
    isVisible_ = false;
}

// The window is already closing, so it is not ordered out again; the model and the flag are
// cleared as in close.
void TextEditorWindowController::windowWillClose() {
    viewModel_.reset();
    isVisible_ = false;
}

void TextEditorWindowController::setupPanel() {
    window_ = std::make_unique<TextEditorPanel>();
    std::weak_ptr<TextEditorWindowController*> weak = self_;
    // Turns a member function into a callback that first checks whether the controller still
    // exists.
    const auto withController = [weak](void (TextEditorWindowController::*action)()) {
        return [weak, action] {
            if (const auto self = weak.lock())
                ((*self)->*action)();
        };
    };
    window_->onWillClose = withController(&TextEditorWindowController::windowWillClose);
    // The view keeps a reference to viewModel_, which is declared before window_ and therefore
    // destroyed after it.
    window_->setContentView(new TextEditorModalView(
        viewModel_, withController(&TextEditorWindowController::close), services_.appIcon));
}

} // namespace tandle
