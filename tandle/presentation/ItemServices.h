#pragma once

#include "core/model/ClipboardItem.h"
#include "core/paste/PasteDelimiter.h"
#include "core/text/DirectAction.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace tandle {

// The seams through which the presentations reach the rest of the system. Each has one real
// implementation in the shell or the system layer and a recording fake in the tests.

// The clipboard writer: writes items and makes the monitor adopt its own write.
class ClipboardWriter {
public:
    virtual ~ClipboardWriter() = default;
    // A toast "Text copied" (" · " and the label when given) for a second when asked.
    virtual void copyItem(const ClipboardItem& item, const std::optional<std::string>& label,
                          bool showToast) = 0;
    // The write of an item chosen for a paste: as copyItem without a label, then `written` once
    // the clipboard offers the item (a large text is written a turn or more later). `wanted` is
    // asked right before the write: a choice taken back or replaced meanwhile is neither written
    // nor pasted, and neither is one a newer write of ours came before. A copy made meanwhile by
    // another program does not drop it: the choice is what the user asked for last. `dropped`
    // runs instead of `written` when the item is not written (nothing to write, or dropped so).
    // Taken by value: a large text read whole for the choice moves on to the clipboard uncopied.
    virtual void copyItemThen(ClipboardItem item, bool showToast, std::function<bool()> wanted,
                              std::function<void()> written, std::function<void()> dropped) = 0;
    // One joined text when any item is a text, else separate files.
    virtual void copyItems(const std::vector<ClipboardItem>& items, PasteDelimiter delimiter,
                           bool showToast) = 0;
};

// The application delegate's panel handling and its toast.
class PanelHost {
public:
    virtual ~PanelHost() = default;
    // Hides every presentation panel; with reactivate the previous application gets the focus.
    virtual void hidePanels(bool reactivate) = 0;
    // Hides every presentation panel giving the previous application the focus back, then types
    // Ctrl+V once that application has the keyboard again (bounded), when the process may
    // synthesise keys.
    virtual void hidePanelsAndPaste() = 0;
    // The floating toast, for the outcome of an action that no window of its own reports.
    virtual void showToast(const QString& message, double seconds) = 0;
};

// What the preview's Copy button, Return and Ctrl+C do with the item the preview shows, which
// may no longer be the one it was opened on: a presentation hands it each highlighted item.
using PreviewCopyAction = std::function<void(const ClipboardItem& shown)>;

// The shared preview, text-editor and annotation windows.
class ItemWindows {
public:
    virtual ~ItemWindows() = default;
    virtual bool isPreviewVisible() const = 0;
    virtual std::optional<Uuid> previewItemID() const = 0;
    // Does nothing while the preview is not visible.
    virtual void closePreview() = 0;
    // Shows the item in the preview. A preview that was not visible opens beside `anchor` (only
    // the popover passes its panel), else centred on the main screen; a visible one keeps its
    // place. `onCopy` replaces the preview's copy action; without one the action stays.
    virtual void showPreview(const ClipboardItem& item,
                             const std::optional<std::filesystem::path>& imageFile,
                             PreviewCopyAction onCopy, QWidget* anchor = nullptr) = 0;
    // The preview in edit mode; `onSave` gets the edited text.
    virtual void showForEditing(const ClipboardItem& item,
                                std::function<void(const std::string&)> onSave) = 0;
    // The annotation editor on a picture.
    virtual void showAnnotator(const std::optional<ClipboardItem>& item, const QImage& image) = 0;
};

// Files behind items.
class ItemFiles {
public:
    virtual ~ItemFiles() = default;
    // A file item's file or an image item's stored picture has vanished.
    virtual bool isMissingOnDisk(const ClipboardItem& item) = 0;
    // The item's stored picture, else the picture at its original path.
    virtual std::optional<QImage> imageForAnnotation(const ClipboardItem& item) = 0;
    // Moves a screenshot file to the trash; the callers do not look at the answer.
    virtual bool trashScreenshot(const std::filesystem::path& file) = 0;
};

// The direct-action handler: opens links, starts the terminal or the editor, reveals paths.
class DirectActionRunner {
public:
    virtual ~DirectActionRunner() = default;
    virtual void perform(const DirectAction& action) = 0;
    virtual void openURL(const std::string& url) = 0;
};

} // namespace tandle
