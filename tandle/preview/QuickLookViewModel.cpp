/*
 * Holds the state behind the preview of one clipboard item: its text or picture, its counts, and
 * any edit in progress. loadItem() starts it all: present() settles which text is held, then the
 * picture and the counts are derived from the item. A large text is first held as its beginning,
 * while a longer beginning, the counts and the whole come later through store callbacks. Each
 * callback checks alive_ and then textRequest_ or countCancelled_, both renewed by present(), so
 * that late results for an earlier item are dropped. An edit runs from beginEditing() through
 * startEditing() to saveEdits() or cancelEditing().
 */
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
    // Scaling is left to the reader: 4000 × 3000 with a limit of 1000 comes out as 1000 × 750. A
    // smaller image is not enlarged, and one whose size the reader cannot tell is read whole.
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
    // The reader only points at the buffer, so the buffer is declared first and outlives it.
    QBuffer buffer;
    buffer.setData(imageConversion::bytesOf(bytes));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeOriented(reader, limit);
}

} // namespace

QuickLookViewModel::QuickLookViewModel(HistoryStore& store, Executor& executor)
    : store_(store), message_(executor) {}

// The order matters: imageURL and item are set before loadImage() and recomputeStats(), which read
// them.
void QuickLookViewModel::loadItem(const std::optional<ClipboardItem>& newItem,
                                  const std::optional<std::filesystem::path>& imageLocation,
                                  std::function<void(const ClipboardItem&)> copyAction) {
    // Loading the same item again keeps an edit in progress; another item, or none, ends it and
    // drops the typed text.
    const std::optional<Uuid> currentID = item.get() ? std::optional(item.get()->id) : std::nullopt;
    const std::optional<Uuid> newID = newItem ? std::optional(newItem->id) : std::nullopt;
    if (isEditing.get() && currentID != newID)
        leaveEditMode();
    // An empty function keeps the one set before.
    if (copyAction)
        onCopy = std::move(copyAction);
    imageURL.set(imageLocation);
    present(newItem);
    // Leaving the zoom loads the picture by itself, so either branch loads it exactly once.
    if (zoomed_.get())
        setZoomedToActualSize(false);
    else
        loadImage();
    // Reset before the counts, since updatePreviewText() reads it to choose between the snippet
    // and the whole.
    isForceShowingAllText.set(false);
    recomputeStats();
}

// Replaces the item and makes pending reads stale, but leaves textStats and previewText alone; a
// caller that goes on showing the item calls recomputeStats() next.
void QuickLookViewModel::present(std::optional<ClipboardItem> shown) {
    ++textRequest_;
    countCancelled_->store(true);
    // A fresh flag instead of resetting the old one: a scan still running shares the old flag and
    // would otherwise come back to life.
    countCancelled_ = std::make_shared<std::atomic<bool>>(false);
    holdsBeginning_ = false;
    // A text that is cut but not large is completed right here, so only large ones go through the
    // later callbacks.
    const bool large = shown && shown->isTextTruncated && store_.fullTextIsLarge(*shown);
    if (shown && shown->isTextTruncated) {
        if (large) {
            holdsBeginning_ = true;
        } else if (std::optional<ClipboardItem> complete = editableText(store_, *shown)) {
            // Unreadable, it stays cut: the view counts the beginning and editing refuses it.
            shown = std::move(complete);
        }
    }
    // Set before the read starts, because its callback puts the longer beginning into this item.
    item.set(std::move(shown));
    if (large)
        readBeginning(*item.get());
}

void QuickLookViewModel::readBeginning(const ClipboardItem& shown) {
    // What the view shows of it, read without the rest and off the main thread; the listed
    // beginning stands meanwhile.
    const std::uint64_t request = textRequest_;
    // Tested first in the callback, since the other conditions read members of this object.
    std::weak_ptr<char> alive = alive_;
    store_.loadTextHead(shown, maxPreviewCharacters,
                        [this, alive, request](std::optional<TextHead> head) {
                            // Another item, or the whole text read or edited since: of no use.
                            if (alive.expired() || request != textRequest_ || !head ||
                                !holdsBeginning_ || !item.get())
                                return;
                            const auto show = [&] {
                                ClipboardItem beginning = *item.get();
                                beginning.text = std::move(head->text);
                                item.set(std::move(beginning));
                                // The longer beginning and the counts may arrive in either order.
                                // With counts present the text is cut to the snippet if needed;
                                // without them it is shown as it came.
                                if (textStats.get())
                                    updatePreviewText(*item.get()->text, *textStats.get());
                                else
                                    previewText.set(*item.get()->text);
                            };
                            if (changeAtOnce)
                                changeAtOnce(show);
                            else
                                show();
                        });
}

// Looks first for bytes the store still holds, then for a file, and decodes no larger than the
// current zoom needs.
void QuickLookViewModel::loadImage() {
    const std::optional<ClipboardItem>& shown = item.get();
    if (!shown || shown->kind != ItemKind::image) {
        // An item that is no image clears both values, so neither an old picture nor its failure
        // notice remains.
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
    // Also true when there were neither held bytes nor a file to read.
    imageUnavailable.set(image.isNull());
}

// The file given to loadItem() goes before the item's own path.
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

// Decodes at full size on every call and stores nothing; loadedImage may be a reduced copy.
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
    // An unchanged value does not decode the picture again.
    if (zoomed_.get() == zoomed)
        return;
    // Set before loading, because loadImage() takes its size limit from it.
    zoomed_.set(zoomed);
    loadImage();
}

void QuickLookViewModel::recomputeStats() {
    const std::optional<ClipboardItem>& shown = item.get();
    // Tested before the plain text case, which would otherwise count the beginning as if it were
    // the whole text.
    if (shown && shown->kind == ItemKind::text && shown->text && holdsBeginning_) {
        countInBackground(*shown);
        return;
    }
    if (shown && shown->kind == ItemKind::text && shown->text) {
        const TextStatistics stats = TextStatistics::compute(*shown->text, maxPreviewCharacters);
        textStats.set(stats);
        updatePreviewText(*shown->text, stats);
        return;
    }
    textStats.set(std::nullopt);
    previewText.set(std::string());
}

void QuickLookViewModel::countInBackground(const ClipboardItem& shown) {
    // Until they are counted there are no statistics: the view shows the beginning alone.
    textStats.set(std::nullopt);
    previewText.set(*shown.text);
    // Shared by both functions below: one adds the parts as they are read, the other takes the
    // result.
    auto counter = std::make_shared<TextStatisticsCounter>(maxPreviewCharacters);
    // This item's own flag, held by copy, so a later present() stops this scan and not the one
    // that follows.
    const std::shared_ptr<std::atomic<bool>> cancelled = countCancelled_;
    std::weak_ptr<char> alive = alive_;
    store_.scanFullText(
        shown,
        [counter, cancelled](std::string_view part) {
            if (cancelled->load())
                return false;
            counter->add(part);
            return true;
        },
        [this, alive, counter, cancelled](bool complete) {
            if (alive.expired() || cancelled->load() || !complete || !item.get())
                return;
            // Reached only after a complete scan, so a partial count is never shown.
            const TextStatistics stats = counter->finish();
            const auto show = [&] {
                textStats.set(stats);
                // The counts are of the whole text, while the item may still hold only its
                // beginning; the snippet is cut from whatever it holds now.
                updatePreviewText(*item.get()->text, stats);
            };
            if (changeAtOnce)
                changeAtOnce(show);
            else
                show();
        });
}

// The snippet is used only when the text exceeds the limit and the user has not asked for all of
// it.
void QuickLookViewModel::updatePreviewText(const std::string& text, const TextStatistics& stats) {
    if (!isForceShowingAllText.get() && stats.isTruncated)
        previewText.set(TextStatistics::previewSnippet(text, stats.maxPreviewCharacters).first);
    else
        previewText.set(text);
}

void QuickLookViewModel::toggleShowAllText() {
    const std::optional<ClipboardItem>& shown = item.get();
    // Without counts it is not yet known whether the text is cut, so there is nothing to switch.
    if (!shown || !shown->text || !textStats.get())
        return;
    isForceShowingAllText.set(!isForceShowingAllText.get());
    // Going back to the snippet, or having the whole text already, needs no read.
    if (!holdsBeginning_ || !isForceShowingAllText.get()) {
        updatePreviewText(*shown->text, *textStats.get());
        return;
    }
    // The rest of a large text is read off the main thread, once; the beginning stays meanwhile.
    const std::uint64_t request = textRequest_;
    std::weak_ptr<char> alive = alive_;
    store_.loadFullText(*shown, [this, alive, request](FullText full) {
        if (alive.expired() || request != textRequest_ || !full.isWhole() || !item.get())
            return;
        ClipboardItem complete = *item.get();
        complete.text = std::move(full.text);
        complete.isTextTruncated = false;
        // From here on the item holds the whole text, so later switches are answered from memory.
        // If the user switched back during the read, updatePreviewText() sees the flag as it is
        // now and shows the snippet.
        holdsBeginning_ = false;
        item.set(std::move(complete));
        if (textStats.get())
            updatePreviewText(*item.get()->text, *textStats.get());
    });
}

void QuickLookViewModel::beginEditing(std::function<void(const std::string&)> onSave,
                                      bool directEditMode) {
    const std::optional<ClipboardItem> shown = item.get();
    if (!shown || shown->kind != ItemKind::text || !shown->text)
        return;
    if (const auto refusal = tooLongToEdit(store_, *shown)) {
        showToast(*refusal);
        return;
    }
    // A large text is read off the main thread first; another item shown meanwhile wins.
    const std::uint64_t request = textRequest_;
    std::weak_ptr<char> alive = alive_;
    // The lambda is mutable so that onSave can be moved on into startEditing().
    withEditableText(store_, *shown,
                     [this, alive, request, onSave = std::move(onSave),
                      directEditMode](std::optional<ClipboardItem> editable) mutable {
                         if (!alive.expired() && request == textRequest_)
                             startEditing(editable, std::move(onSave), directEditMode);
                     });
}

void QuickLookViewModel::startEditing(const std::optional<ClipboardItem>& editable,
                                      std::function<void(const std::string&)> onSave,
                                      bool directEditMode) {
    const std::optional<ClipboardItem> shown = item.get();
    if (!shown)
        return;
    // Without the complete text no edit starts, since saving would replace the whole with its
    // beginning.
    if (!editable) {
        showToast(fullTextUnavailableMessage);
        return;
    }
    if (shown->isTextTruncated) {
        item.set(editable);
        // The counts of a large text stand: they are of this same text.
        if (!holdsBeginning_)
            recomputeStats();
        // Cleared so that a late beginning from readBeginning() cannot overwrite the complete
        // text.
        holdsBeginning_ = false;
    }
    // Text and callback are in place before isEditing turns true, so whatever reacts to it finds
    // them ready.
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
    // Read first, because leaveEditMode() clears it.
    const bool wasDirect = isDirectEditMode.get();
    leaveEditMode();
    if (wasDirect && onClose)
        onClose();
}

// Checks the text, stores it, tells the caller, then shows the item again as the store now has it.
// A refused save returns early and leaves the edit open with its text.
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
    if (unicode::isBlank(text)) {
        showToast(emptyTextMessage);
        return;
    }
    store_.updateText(*shown, text);
    if (onSaveCallback)
        onSaveCallback(text);
    // Found by id, the stored version replaces the shown one; if the store no longer lists it, the
    // shown item stays.
    for (const ClipboardItem& stored : store_.items.get()) {
        if (stored.id == shown->id) {
            present(stored);
            break;
        }
    }
    const bool wasDirect = isDirectEditMode.get();
    isEditing.set(false);
    isDirectEditMode.set(false);
    // An edit opened directly ends by closing, so the counts and the message are skipped.
    if (wasDirect) {
        if (onClose)
            onClose();
        return;
    }
    // present() changed the item but not its counts or preview text.
    recomputeStats();
    showToast(savedMessage);
}

// 0 is the preview and 1 the editor; other values are ignored.
void QuickLookViewModel::setEditMode(int mode) {
    if (mode == 0) {
        if (isEditing.get()) {
            // Switching to the preview never closes the window, even in direct edit mode.
            isDirectEditMode.set(false);
            cancelEditing();
        }
    } else if (mode == 1) {
        // Beginning again would overwrite what has been typed.
        if (isEditing.get())
            return;
        beginEditing({}, false);
        // A control bound to the mode reads it again and shows "Preview".
        if (!isEditing.get())
            isEditing.set(false);
    }
}

// Saves nothing: the typed text is discarded, which is why saveEdits() clears the two flags itself
// instead of calling this.
void QuickLookViewModel::leaveEditMode() {
    isEditing.set(false);
    isDirectEditMode.set(false);
    editText.set(std::string());
}

} // namespace tandle
