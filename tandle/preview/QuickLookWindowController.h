#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/preview/QuickLookViewModel.h"
#include "tandle/preview/QuickLookViewServices.h"

#include <QSize>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tandle {

class ClipboardWriter;
class Executor;
class HistoryStore;
class ItemFiles;
class QuickLookPanel;
class QuickLookWindowView;
class WindowSystem;

// The one preview window that every presentation opens on an item: it shows the item beside
// the presentation that asked (centred on the main screen without one), follows the item that
// presentation hands it, lets a text be edited in place, and closes again. Showing never takes
// the keyboard; only editing does. An item whose file or stored image has vanished is never
// shown: the preview closes and the item leaves the history. Main thread.
class QuickLookWindowController {
public:
    using CopyAction = std::function<void(const ClipboardItem&)>;

    struct Services {
        HistoryStore& store;
        Executor& executor;
        WindowSystem& windows;
        ItemFiles& files;
        ClipboardWriter& writer;
    };

    // The view's file checks and removal are filled in here.
    QuickLookWindowController(Services services, QuickLookViewServices view);
    ~QuickLookWindowController();
    QuickLookWindowController(const QuickLookWindowController&) = delete;
    QuickLookWindowController& operator=(const QuickLookWindowController&) = delete;

    // The preview's window, built on first use: most sessions never preview anything.
    QuickLookPanel* window();
    // The window when it has been built, else null (a window never built is neither shown nor
    // key): for focus checks that must not build it.
    QuickLookPanel* windowIfBuilt() const { return window_.get(); }
    QuickLookViewModel& viewModel() { return viewModel_; }
    // Set by showing, cleared by closing; not the window's own visibility.
    bool isVisible() const { return isVisible_; }

    // Closes the preview when it shows this item; otherwise shows the item.
    void togglePreview(const ClipboardItem& item,
                       const std::optional<std::filesystem::path>& imageURL, QWidget* anchor,
                       CopyAction copyAction);
    // A preview already on screen keeps its place and only takes the new item.
    void showPreview(const ClipboardItem& item,
                     const std::optional<std::filesystem::path>& imageURL, QWidget* anchor,
                     CopyAction copyAction);
    // The item straight in edit mode (a text; anything else is only shown); saving or cancelling
    // closes the preview.
    void showForEditing(const ClipboardItem& item, std::function<void(const std::string&)> onSave);
    // Does nothing while the preview is not visible.
    void closePreview();
    std::optional<Uuid> currentItemID() const;
    // Beside the anchor, or centred in the main screen's visible frame.
    void positionWindow(QWidget* anchor);
    // The window system closed the window.
    void windowWillClose();

    // The preview went, by any way of closing it; `hadKeyboard`: the preview's window had the
    // keyboard as it went. Optional.
    std::function<void(bool hadKeyboard)> onClosed;
    // Destroys the window while it is hidden, keeping its size for the next showing, which
    // builds it again. Returns whether there was one to destroy.
    bool releaseHiddenWindow();

private:
    bool removeWhenMissing(const ClipboardItem& item);
    // What closing and the window system's close share; `hadKeyboard` is read before the
    // window went.
    void forget(bool hadKeyboard);
    void orderFrontIfHidden(QWidget* anchor);
    void makePanel(QuickLookViewServices view);
    void ensurePanel();
    // viewModel_.loadItem, the view following it once.
    void loadItem(const std::optional<ClipboardItem>& item,
                  const std::optional<std::filesystem::path>& imageURL, CopyAction copyAction);

    Services services_;
    QuickLookViewModel viewModel_;
    // What the window's view is built with, each time it is built.
    std::optional<QuickLookViewServices> viewServices_;
    // The size of a window released, given to the next one.
    std::optional<QSize> releasedSize_;
    // The window's view watches the model: it goes first.
    std::unique_ptr<QuickLookPanel> window_;
    QuickLookWindowView* view_ = nullptr; // the window's, once built
    bool isVisible_ = false;
    std::shared_ptr<QuickLookWindowController*> self_;
};

} // namespace tandle
