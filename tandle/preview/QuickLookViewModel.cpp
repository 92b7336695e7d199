#include "tandle/preview/QuickLookViewModel.h"

#include "core/store/HistoryStore.h"
#include "core/support/Unicode.h"
#include "tandle/presentation/EditableText.h"
#include "tandle/system/ImageConversion.h"

#include <QBuffer>
#include <QImageReader>

namespace tandle {

namespace {

// The image's first frame, oriented, at most `limit` pixels on its longer side (none: whole);
// null when it cannot be decoded.
QImage decodeOriented(QImageReader& reader, int limit = 0) {
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (limit > 0 && size.isValid() && std::max(size.width(), size.height()) > limit)
        reader.setScaledSize(size.scaled(limit, limit, Qt::KeepAspectRatio));
    return reader.read();
}

QImage decodeThumbnail(const std::filesystem::path& file, int limit) {
    QImageReader reader(QString::fromStdString(file.string()));
    return decodeOriented(reader, limit);
}

// An image held in memory until its file is written, read from its bytes.
QImage decodeHeld(const ImageData& bytes, int limit = 0) {
    QBuffer buffer;
    buffer.setData(imageConversion::bytesOf(bytes));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeOriented(reader, limit);
}

} // namespace

QuickLookViewModel::QuickLookViewModel(HistoryStore& store, Executor& executor)
    : store_(store), message_(executor) {}

void QuickLookViewModel::loadItem(const std::optional<ClipboardItem>& newItem,
                                  const std::optional<std::filesystem::path>& imageLocation,
                                  std::function<void(const ClipboardItem&)> copyAction) {
    const std::optional<Uuid> currentID = item.get() ? std::optional(item.get()->id) : std::nullopt;
    const std::optional<Uuid> newID = newItem ? std::optional(newItem->id) : std::nullopt;
    if (isEditing.get() && currentID != newID)
        leaveEditMode();
    if (copyAction)
        onCopy = std::move(copyAction);
    std::optional<ClipboardItem> shown = newItem;
    if (newItem && newItem->isTextTruncated) {
        // Unreadable, it stays cut: the view counts the beginning and editing refuses it.
        if (std::optional<ClipboardItem> complete = editableText(store_, *newItem))
            shown = std::move(complete);
    }
    item.set(std::move(shown));
    imageURL.set(imageLocation);
    if (zoomed_.get())
        setZoomedToActualSize(false);
    else
        loadImage();
    isForceShowingAllText.set(false);
    recomputeStats();
}

void QuickLookViewModel::loadImage() {
    const std::optional<ClipboardItem>& shown = item.get();
    if (!shown || shown->kind != ItemKind::image) {
        loadedImage.set(QImage());
        imageUnavailable.set(false);
        return;
    }
    const std::optional<std::filesystem::path> location = imageLocation();
    const int limit = zoomed_.get() ? actualSizeImagePixels : fittedImagePixels;
    QImage image;
    if (const auto held = store_.heldImage(shown->id)) {
        image = decodeHeld(*held, limit);
    } else if (location) {
        image = decodeThumbnail(*location, limit);
        // The whole file once more, only for the file the caller gave.
        if (image.isNull() && imageURL.get())
            image.load(QString::fromStdString(imageURL.get()->string()));
    }
    loadedImage.set(image);
    imageUnavailable.set(image.isNull());
}

std::optional<std::filesystem::path> QuickLookViewModel::imageLocation() const {
    const std::optional<ClipboardItem>& shown = item.get();
    if (imageURL.get())
        return imageURL.get();
    if (shown && shown->originalPath)
        return std::filesystem::path(*shown->originalPath);
    return std::nullopt;
}

bool QuickLookViewModel::showsHeldImage() const {
    const std::optional<ClipboardItem>& shown = item.get();
    return shown && shown->kind == ItemKind::image && store_.heldImage(shown->id);
}

QImage QuickLookViewModel::fullImage() const {
    const std::optional<ClipboardItem>& shown = item.get();
    if (!shown || shown->kind != ItemKind::image)
        return {};
    if (const auto held = store_.heldImage(shown->id))
        return decodeHeld(*held);
    const std::optional<std::filesystem::path> location = imageLocation();
    if (!location)
        return {};
    QImageReader reader(QString::fromStdString(location->string()));
    return decodeOriented(reader);
}

void QuickLookViewModel::setZoomedToActualSize(bool zoomed) {
    if (zoomed_.get() == zoomed)
        return;
    zoomed_.set(zoomed);
    loadImage();
}

void QuickLookViewModel::recomputeStats() {
    const std::optional<ClipboardItem>& shown = item.get();
    if (shown && shown->kind == ItemKind::text && shown->text) {
        const TextStatistics stats = TextStatistics::compute(*shown->text, maxPreviewCharacters);
        textStats.set(stats);
        updatePreviewText(*shown->text, stats);
        return;
    }
    textStats.set(std::nullopt);
    previewText.set(std::string());
}

void QuickLookViewModel::updatePreviewText(const std::string& text, const TextStatistics& stats) {
    if (!isForceShowingAllText.get() && stats.isTruncated)
        previewText.set(TextStatistics::previewSnippet(text, stats.maxPreviewCharacters).first);
    else
        previewText.set(text);
}

void QuickLookViewModel::toggleShowAllText() {
    const std::optional<ClipboardItem>& shown = item.get();
    if (!shown || !shown->text || !textStats.get())
        return;
    isForceShowingAllText.set(!isForceShowingAllText.get());
    updatePreviewText(*shown->text, *textStats.get());
}

void QuickLookViewModel::beginEditing(std::function<void(const std::string&)> onSave,
                                      bool directEditMode) {
    const std::optional<ClipboardItem> shown = item.get();
    if (!shown || shown->kind != ItemKind::text || !shown->text)
        return;
    const std::optional<ClipboardItem> editable = editableText(store_, *shown);
    if (!editable) {
        showToast(fullTextUnavailableMessage);
        return;
    }
    if (shown->isTextTruncated) {
        item.set(editable);
        recomputeStats();
    }
    editText.set(*editable->text);
    originalText.set(*editable->text);
    onSaveCallback = std::move(onSave);
    isEditing.set(true);
    isDirectEditMode.set(directEditMode);
    message_.clear();
    if (onBeginEditing)
        onBeginEditing();
}

void QuickLookViewModel::cancelEditing() {
    const bool wasDirect = isDirectEditMode.get();
    leaveEditMode();
    if (wasDirect && onClose)
        onClose();
}

void QuickLookViewModel::saveEdits() {
    const std::optional<ClipboardItem> shown = item.get();
    if (!shown || shown->kind != ItemKind::text)
        return;
    // Only a complete text is written back; and a blank one would not be stored at all, so
    // saying "Saved changes" would be untrue.
    if (shown->isTextTruncated && !editableText(store_, *shown)) {
        showToast(fullTextUnavailableMessage);
        return;
    }
    const std::string text = editText.get();
    if (unicode::trimWhiteSpace(text).empty()) {
        showToast(emptyTextMessage);
        return;
    }
    store_.updateText(*shown, text);
    if (onSaveCallback)
        onSaveCallback(text);
    for (const ClipboardItem& stored : store_.items.get()) {
        if (stored.id == shown->id) {
            item.set(stored);
            break;
        }
    }
    const bool wasDirect = isDirectEditMode.get();
    isEditing.set(false);
    isDirectEditMode.set(false);
    if (wasDirect) {
        if (onClose)
            onClose();
        return;
    }
    recomputeStats();
    showToast(savedMessage);
}

void QuickLookViewModel::setEditMode(int mode) {
    if (mode == 0) {
        if (isEditing.get()) {
            // Switching to the preview never closes the window, even in direct edit mode.
            isDirectEditMode.set(false);
            cancelEditing();
        }
    } else if (mode == 1) {
        if (isEditing.get())
            return;
        beginEditing({}, false);
        // A control bound to the mode reads it again and shows "Preview".
        if (!isEditing.get())
            isEditing.set(false);
    }
}

void QuickLookViewModel::leaveEditMode() {
    isEditing.set(false);
    isDirectEditMode.set(false);
    editText.set(std::string());
}

} // namespace tandle
