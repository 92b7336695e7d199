#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/preview/TextEditorViewModel.h"

#include <QImage>

#include <functional>
#include <memory>

namespace tandle {

class Executor;
class HistoryStore;
class QuickLookWindowController;
class TextEditorPanel;
class WindowSystem;

// The standalone "Edit Text" window: one text edited, transformed, then saved through the store
// or abandoned. The presentations edit in the preview instead; the editor is closed with the
// panels (closing an editing preview first). Main thread.
class TextEditorWindowController {
public:
    using AppIcon = std::function<QImage(const std::string& bundleID)>;

    struct Services {
        HistoryStore& store;
        Executor& executor;
        WindowSystem& windows;
        QuickLookWindowController& preview;
        AppIcon appIcon; // may be empty: the header then shows its pencil symbol
    };

    explicit TextEditorWindowController(Services services);
    ~TextEditorWindowController();
    TextEditorWindowController(const TextEditorWindowController&) = delete;
    TextEditorWindowController& operator=(const TextEditorWindowController&) = delete;

    // The window is built on first use, not with the controller (which the first show makes):
    // most sessions never edit a text.
    TextEditorPanel* window();
    // The window when it was built; focus checks ask this so as not to build it.
    TextEditorPanel* windowIfBuilt() const { return window_.get(); }
    TextEditorViewModel& viewModel() { return viewModel_; }
    bool isVisible() const { return isVisible_; }

    // Shows the text item centred on the main screen with its complete text, saving through the
    // store. False, showing nothing, for an item that is no text or whose complete text cannot
    // be read.
    bool show(const ClipboardItem& item);
    // Closes an editing preview, then hides the editor when it is visible.
    void close();
    // The window system closed the window.
    void windowWillClose();

private:
    void setupPanel();

    Services services_;
    TextEditorViewModel viewModel_;
    std::unique_ptr<TextEditorPanel> window_;
    bool isVisible_ = false;
    std::shared_ptr<TextEditorWindowController*> self_;
};

} // namespace tandle
