/*
 * Adapts the presentation code's item interfaces to the objects that carry out the work. Each
 * class implements one interface and forwards its calls, holding references to services it does
 * not own, or callables in the panel host's case. The exception is the direct action runner, which
 * owns its workspace and handler. Requests to copy, find a picture or open a window thus reach the
 * monitor, the store or the window controllers while callers see only the interfaces.
 */
#pragma once

#include "tandle/presentation/ItemServices.h"
#include "tandle/system/DirectActionHandler.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tandle {

// Names alone are enough here, because the members below are references or a unique_ptr; full
// definitions are needed only where calls are made.
class ClipboardMonitor;
class QuickLookWindowController;
class TextEditorWindowController;
class FileExistenceCache;
class ImageAnnotatorWindowController;
class HistoryStore;
class ScreenshotFolderAccess;
class SelectionPaste;
class Workspace;

// Writes through the clipboard monitor, which adopts its own writes.
class MonitorClipboardWriter final : public ClipboardWriter {
public:
    MonitorClipboardWriter(ClipboardMonitor& monitor, HistoryStore& store)
        : monitor_(monitor), store_(store) {}
    void copyItem(const ClipboardItem& item, const std::optional<std::string>& label,
                  bool showToast) override;
    void copyItemThen(ClipboardItem item, bool showToast, std::function<bool()> wanted,
                      std::function<void()> written, std::function<void()> dropped) override;
    void copyItems(const std::vector<ClipboardItem>& items, PasteDelimiter delimiter,
                   bool showToast) override;

private:
    // Not owned: monitor and store have to outlive the writer, and the store goes along with each
    // call to the monitor.
    ClipboardMonitor& monitor_;
    HistoryStore& store_;
};

// The panel presenter's hiding, the selection paste's Ctrl+V and the toast presenter.
class PresenterPanelHost final : public PanelHost {
public:
    using Toast = std::function<void(const QString&, double)>;
    // All three callables must be set before they are used: they are called without a check, and
    // an empty std::function throws bad_function_call.
    PresenterPanelHost(std::function<void(bool)> hidePanels,
                       std::function<void()> hidePanelsAndPaste, Toast showToast)
        : hidePanels_(std::move(hidePanels)), hidePanelsAndPaste_(std::move(hidePanelsAndPaste)),
          showToast_(std::move(showToast)) {}
    void hidePanels(bool reactivate) override { hidePanels_(reactivate); }
    // Hiding and pasting are one callable, so their order and timing are settled by whoever
    // supplies it.
    void hidePanelsAndPaste() override { hidePanelsAndPaste_(); }
    void showToast(const QString& message, double seconds) override {
        showToast_(message, seconds);
    }

private:
    std::function<void(bool)> hidePanels_;
    std::function<void()> hidePanelsAndPaste_;
    Toast showToast_;
};

// The files behind items: existence through the shared cache, pictures from the store's folder,
// screenshots trashed through the granted screenshot folder.
class StoreItemFiles final : public ItemFiles {
public:
    StoreItemFiles(HistoryStore& store, FileExistenceCache& existence,
                   ScreenshotFolderAccess& screenshots)
        : store_(store), existence_(existence), screenshots_(screenshots) {}
    bool isMissingOnDisk(const ClipboardItem& item) override;
    // None when neither the store nor the item's original file gives a readable picture, so
    // callers have to check.
    std::optional<QImage> imageForAnnotation(const ClipboardItem& item) override;
    bool trashScreenshot(const std::filesystem::path& file) override;

private:
    HistoryStore& store_;
    FileExistenceCache& existence_;
    ScreenshotFolderAccess& screenshots_;
};

// The direct actions on the desktop's workspace; texts go to the clipboard via the monitor.
class WorkspaceDirectActions final : public DirectActionRunner {
public:
    WorkspaceDirectActions(std::unique_ptr<Workspace> workspace,
                           DirectActionHandler::TextWriter writeText,
                           std::function<void()> syncAfterOwnWrite,
                           DirectActionHandler::Notify notify);
    ~WorkspaceDirectActions() override;
    void perform(const DirectAction& action) override { handler_.execute(action); }
    void openURL(const std::string& url) override;

private:
    // Has to stay above handler_: members are built in this order and handler_ is built from
    // *workspace_. Destruction runs backwards, so the handler goes before the workspace.
    std::unique_ptr<Workspace> workspace_;
    DirectActionHandler handler_;
};

// The preview window (which also edits), the text editor and the annotation window of the
// running program.
class PreviewItemWindows final : public ItemWindows {
public:
    PreviewItemWindows(QuickLookWindowController& preview, TextEditorWindowController& editor,
                       ImageAnnotatorWindowController& annotator)
        : preview_(preview), editor_(editor), annotator_(annotator) {}
    // These three concern the preview window alone; an open annotation window does not count.
    bool isPreviewVisible() const override;
    std::optional<Uuid> previewItemID() const override;
    void closePreview() override;
    void showPreview(const ClipboardItem& item,
                     const std::optional<std::filesystem::path>& imageFile,
                     PreviewCopyAction onCopy, QWidget* anchor) override;
    void showForEditing(const ClipboardItem& item,
                        std::function<void(const std::string&)> onSave) override;
    void showAnnotator(const std::optional<ClipboardItem>& item, const QImage& image) override;

private:
    // The windows are not owned and must outlive this object.
    QuickLookWindowController& preview_;
    TextEditorWindowController& editor_;
    ImageAnnotatorWindowController& annotator_;
};

} // namespace tandle
