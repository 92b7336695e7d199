#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Published.h"
#include "core/text/TextStatistics.h"
#include "tandle/preview/InWindowMessage.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tandle {

class Executor;
class HistoryStore;

// The state behind the preview window: the shown item and its image file, the decoded image and
// its zoom (an image the store holds in memory is read from its bytes), the text's statistics and
// the part of it the read-only view shows, the in-place editor's buffer and mode, and a short
// in-window message. Reads and writes the history only through the store. Main thread; images
// decode synchronously.
class QuickLookViewModel {
public:
    static constexpr std::int64_t maxPreviewCharacters = 100'000;
    static constexpr int fittedImagePixels = 2048;
    static constexpr int actualSizeImagePixels = 8192;
    static inline const QString savedMessage = QStringLiteral("Saved changes");
    static inline const QString emptyTextMessage = QStringLiteral("An empty text cannot be saved");

    QuickLookViewModel(HistoryStore& store, Executor& executor);

    Published<std::optional<ClipboardItem>> item;
    Published<std::optional<std::filesystem::path>> imageURL;
    const Published<bool>& isZoomedToActualSize() const { return zoomed_; }
    // Watching the zoom; changing it goes through setZoomedToActualSize.
    auto& zoomChanged() { return zoomed_.changed; }
    // Null when there is no image to show.
    Published<QImage> loadedImage;
    // An image item whose picture could not be read: decoding is synchronous, so nothing more
    // will come and the view says so instead of waiting.
    Published<bool> imageUnavailable{false};
    Published<std::optional<TextStatistics>> textStats;
    Published<std::string> previewText;
    Published<bool> isForceShowingAllText{false};
    Published<bool> isEditing{false};
    Published<bool> isDirectEditMode{false};
    Published<std::string> editText;
    Published<std::string> originalText;
    // The header's message ("Saved changes", a transform's result).
    const Published<std::optional<QString>>& message() const { return message_.text; }
    Published<std::optional<QString>>& message() { return message_.text; }

    // The caller's copy action (the Copy button, Return, Ctrl+C).
    std::function<void(const ClipboardItem&)> onCopy;
    // Closes the preview; set once by the window controller.
    std::function<void()> onClose;
    // The caller's save action of direct edit mode.
    std::function<void(const std::string&)> onSaveCallback;
    // Gives the preview the keyboard and activates the application; set by the controller.
    std::function<void()> onBeginEditing;
    // Runs a change of several fields so that the view follows them once; set by the controller
    // (without it the change just runs).
    std::function<void(const std::function<void()>&)> changeAtOnce;

    // Shows a new item (none empties the preview). Another item ends edit mode quietly; a cut
    // text comes with its complete text when the store can read it. A large one (HistoryStore::
    // fullTextIsLarge) comes as the beginning the view shows, at once; its statistics are
    // counted off the main thread, and the whole of it is read there too, only when the user
    // asks to see or edit all of it.
    void loadItem(const std::optional<ClipboardItem>& newItem,
                  const std::optional<std::filesystem::path>& imageLocation,
                  std::function<void(const ClipboardItem&)> copyAction);
    void loadImage();
    // The shown image item's picture read whole, oriented, from the file the preview shows:
    // what the annotator edits, whatever size the preview decoded. Null when it cannot be read.
    QImage fullImage() const;
    // The shown image waits in the store's memory for its file: its bytes are all there is.
    bool showsHeldImage() const;
    // Decodes again at the other size limit when the value changes.
    void setZoomedToActualSize(bool zoomed);
    // The statistics and the preview text of the shown item; those of a large text come later.
    void recomputeStats();
    void updatePreviewText(const std::string& text, const TextStatistics& stats);
    void toggleShowAllText();
    // Edit mode for a text item whose complete text is at hand; otherwise a message says why not.
    void beginEditing(std::function<void(const std::string&)> onSave, bool directEditMode);
    void cancelEditing();
    // Writes the buffer through the store; an empty buffer stays in edit mode with a message.
    void saveEdits();
    void showToast(const QString& message) { message_.show(message); }
    // The Preview (0) / Edit (1) control.
    void setEditMode(int mode);

private:
    void leaveEditMode();
    // The item shown from now on: a cut text completed, or a large one's beginning (its listed
    // beginning at once, its first maxPreviewCharacters once read off the main thread).
    void present(std::optional<ClipboardItem> shown);
    // Reads the shown large text's first maxPreviewCharacters in the background, to show them.
    void readBeginning(const ClipboardItem& shown);
    // Counts the shown large text in the background; its beginning is shown meanwhile.
    void countInBackground(const ClipboardItem& shown);
    void startEditing(const std::optional<ClipboardItem>& editable,
                      std::function<void(const std::string&)> onSave, bool directEditMode);
    // The caller's image file, else the item's original path.
    std::optional<std::filesystem::path> imageLocation() const;

    HistoryStore& store_;
    Published<bool> zoomed_{false};
    InWindowMessage message_;
    // The shown item holds only the beginning of its large text.
    bool holdsBeginning_ = false;
    // Every new item makes the reads for the one before of no use.
    std::uint64_t textRequest_ = 0;
    std::shared_ptr<std::atomic<bool>> countCancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace tandle
