/*
 * Runs the life of the single preview window: builds it on demand, hands items to the model,
 * places and shows the window, and clears the model when it closes. Each way of showing an item
 * first drops a vanished one, then makes sure the window exists, loads the item and brings the
 * window up. Both ways of closing end in forget. The model outlives the window and its view, which
 * can be destroyed while hidden, so makePanel wires the model's callbacks again for each new
 * window.
 */
#include "tandle/preview/QuickLookWindowController.h"

#include "core/store/HistoryStore.h"
#include "tandle/platform/WindowSystem.h"
#include "tandle/presentation/ItemServices.h"
#include "tandle/preview/PreviewPlacement.h"
#include "tandle/preview/QuickLookPanel.h"
#include "tandle/preview/QuickLookWindowView.h"

#include <QApplication>

#include <utility>

namespace tandle {

// self_ holds a pointer to this controller. Callbacks keep a weak copy and do nothing once it has
// gone; as the last member, self_ is destroyed before the window and the model.
QuickLookWindowController::QuickLookWindowController(Services services, QuickLookViewServices view)
    : services_(services), viewModel_(services.store, services.executor),
      viewServices_(std::move(view)), self_(std::make_shared<QuickLookWindowController*>(this)) {}

// Defined here because deleting the panel through its unique_ptr needs the complete QuickLookPanel
// type, which the header only declares.
QuickLookWindowController::~QuickLookWindowController() = default;

QuickLookPanel* QuickLookWindowController::window() {
    ensurePanel();
    return window_.get();
}

void QuickLookWindowController::ensurePanel() {
    if (window_ || !viewServices_)
        return;
    // Passes a copy, so viewServices_ is still there for the next window after a release.
    makePanel(*viewServices_);
    // The exchange clears the stored size as it is read, so it is applied to one window only.
    if (releasedSize_)
        window_->resize(*std::exchange(releasedSize_, std::nullopt));
}

// Both the controller's flag and the window's own visibility must say hidden before anything is
// destroyed.
bool QuickLookWindowController::releaseHiddenWindow() {
    if (!window_ || isVisible_ || window_->isVisible())
        return false;
    releasedSize_ = window_->size();
    // This callback holds a raw pointer to the panel, so it has to go before the panel does.
    viewModel_.onBeginEditing = nullptr;
    // With view_ null, loadItem and changeAtOnce apply changes directly to the model.
    view_ = nullptr; // goes with its window
    window_.reset();
    return true;
}

void QuickLookWindowController::togglePreview(const ClipboardItem& item,
                                              const std::optional<std::filesystem::path>& imageURL,
                                              QWidget* anchor, CopyAction copyAction) {
    if (removeWhenMissing(item))
        return;
    // Items are compared by id, so a changed copy of the shown item still counts as the same one
    // and closes the preview.
    if (isVisible_ && currentItemID() == item.id) {
        closePreview();
        return;
    }
    showPreview(item, imageURL, anchor, std::move(copyAction));
}

void QuickLookWindowController::showPreview(const ClipboardItem& item,
                                            const std::optional<std::filesystem::path>& imageURL,
                                            QWidget* anchor, CopyAction copyAction) {
    if (removeWhenMissing(item))
        return;
    // The view follows the model from its building on: it must exist before the item loads.
    ensurePanel();
    loadItem(item, imageURL, std::move(copyAction));
    orderFrontIfHidden(anchor);
}

void QuickLookWindowController::loadItem(const std::optional<ClipboardItem>& item,
                                         const std::optional<std::filesystem::path>& imageURL,
                                         CopyAction copyAction) {
    // Loading sets the model's item, its text, counts and picture one after another: the view
    // draws the outcome once.
    const auto load = [&] { viewModel_.loadItem(item, imageURL, std::move(copyAction)); };
    // load refers to this method's parameters and moves copyAction out, so it must run once, and
    // before the method returns.
    if (view_)
        view_->changeAtOnce(load);
    else
        load();
}

void QuickLookWindowController::showForEditing(const ClipboardItem& item,
                                               std::function<void(const std::string&)> onSave) {
    if (removeWhenMissing(item))
        return;
    ensurePanel();
    // The copy action captures the writer alone, not the controller.
    ClipboardWriter& writer = services_.writer;
    loadItem(item, std::nullopt, [&writer](const ClipboardItem& shown) {
        writer.copyItem(shown, std::nullopt, false);
    });
    if (!window_)
        return;
    // The window is placed and shown before edit mode starts. Without an anchor a hidden preview
    // is centred; one already visible stays where it is.
    orderFrontIfHidden(nullptr);
    viewModel_.beginEditing(std::move(onSave), true);
}

void QuickLookWindowController::closePreview() {
    if (!isVisible_)
        return;
    const bool hadKeyboard = window_ && window_->isActiveWindow();

    if (window_)
        window_->orderOut();
    forget(hadKeyboard);
}

void QuickLookWindowController::forget(bool hadKeyboard) {
    // The model is emptied and isVisible_ cleared before onClosed runs, so a listener that asks
    // about the preview, or shows another item, finds it closed.
    loadItem(std::nullopt, std::nullopt, {});
    viewModel_.onCopy = nullptr;
    isVisible_ = false;
    if (onClosed)
        onClosed(hadKeyboard);
}

std::optional<Uuid> QuickLookWindowController::currentItemID() const {
    const std::optional<ClipboardItem>& item = viewModel_.item.get();
    return item ? std::optional(item->id) : std::nullopt;
}

void QuickLookWindowController::positionWindow(QWidget* anchor) {
    if (!window_)
        return;
    WindowSystem& windows = services_.windows;
    // A window not laid out yet counts at least its least size.
    const QSize measured = window_->frameGeometry().size().expandedTo(window_->minimumSize());
    // The minimum applies to each side separately: a 100 by 500 frame with a 400 by 300 minimum
    // counts as 400 by 500.
    const Size size{double(measured.width()), double(measured.height())};
    std::optional<Rect> anchorFrame;
    // A hidden anchor counts as none. Placement is worked out with y pointing up, so the frame is
    // converted on the way in and the result converted back before the move.
    if (anchor && anchor->isVisible())
        anchorFrame = windows.toYUp(anchor->frameGeometry());
    // When no origin can be found, the window keeps its present position.
    if (const std::optional<Point> origin =
            preview_placement::origin(anchorFrame, windows.screens(), windows.mainScreen(), size))
        window_->move(windows.toWindowSystem(Rect{*origin, size}).topLeft());
}

void QuickLookWindowController::windowWillClose() {
    // The window is already going, so it is not ordered out here; only the shared clearing up
    // remains.
    forget(window_ && window_->isActiveWindow());
}

// True means the item was removed and the caller must stop.
bool QuickLookWindowController::removeWhenMissing(const ClipboardItem& item) {
    if (!services_.files.isMissingOnDisk(item))
        return false;
    // Closing empties the model, so the item passed in must not be a reference to the model's own.
    closePreview();
    services_.store.deleteItem(item);
    return true;
}

void QuickLookWindowController::orderFrontIfHidden(QWidget* anchor) {
    // A visible preview is neither moved nor raised, which lets it take new items in place.
    if (!window_ || isVisible_)
        return;
    positionWindow(anchor);
    const QSize placed = window_->frameGeometry().size();
    window_->orderFront();
    // Showing may settle the window's size (its layout, its least size): placed again with it,
    // so that it is inside the visible frame as shown.
    if (window_->frameGeometry().size() != placed)
        positionWindow(anchor);
    isVisible_ = true;
}

void QuickLookWindowController::makePanel(QuickLookViewServices view) {
    window_ = std::make_unique<QuickLookPanel>();
    std::weak_ptr<QuickLookWindowController*> weak = self_;
    // Wraps a member function so that it runs only while the controller lives. The lock yields a
    // shared pointer to a raw pointer, hence the double dereference.
    const auto withController = [weak](void (QuickLookWindowController::*action)()) {
        return [weak, action] {
            if (const auto self = weak.lock())
                ((*self)->*action)();
        };
    };
    window_->onWillClose = withController(&QuickLookWindowController::windowWillClose);
    window_->onCloseShortcut = withController(&QuickLookWindowController::closePreview);
    viewModel_.onClose = withController(&QuickLookWindowController::closePreview);
    QuickLookPanel* panel = window_.get();
    // The raw pointer is valid only as long as this window; releaseHiddenWindow clears the
    // callback.
    viewModel_.onBeginEditing = [panel] { panel->makeKeyAndOrderFront(); };
    ItemFiles& files = services_.files;
    view.isMissingOnDisk = [&files](const ClipboardItem& item) {
        return files.isMissingOnDisk(item);
    };
    HistoryStore& store = services_.store;
    // Closes first, so the preview no longer shows the item when the store deletes it. The store
    // is captured on its own, so the deletion does not depend on the controller.
    view.closeAndDelete = [weak, &store](const ClipboardItem& item) {
        if (const auto self = weak.lock())
            (*self)->closePreview();
        store.deleteItem(item);
    };
    view_ = new QuickLookWindowView(viewModel_, std::move(view));
    window_->setContentView(view_);
    // What the model changes later on its own (a beginning read), the view follows once too.
    viewModel_.changeAtOnce = [weak](const std::function<void()>& change) {
        // view_ is looked up at each call, not captured, so the callback stays correct after the
        // window is released or rebuilt.
        const auto self = weak.lock();
        if (self && (*self)->view_)
            (*self)->view_->changeAtOnce(change);
        else
            change();
    };
}

} // namespace tandle
