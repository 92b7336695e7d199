/*
 * Takes images into the history: the bytes are compared with the images already there, a match is
 * moved to the top, and anything else gets its file first and its row second, or is held in memory
 * when the file cannot be written. addImage does this in one call, while addImageInBackground
 * alternates between the main thread, where the store's state is read and changed, and background
 * tasks that read and write files. Background imports run one after another, each waiting for the
 * handle of the one before.
 */
#include "core/store/HistoryStore.h"

#include "core/support/Clock.h"
#include "core/support/Executor.h"

#include <system_error>
#include <utility>

namespace tandle {

// One background import: what it records and the handles that chain it to the one before.
struct HistoryStore::ImageImport {
    std::shared_ptr<const ImageData> data;
    Renewal renewal;
    ImageImportHandle task;
    // Null when no import came before; released once this one begins, since the wait is over by
    // then.
    ImageImportHandle previous;
    // Weak, so an import under way does not prolong the store's lifetime; each step back on the
    // main thread checks it before touching the store.
    std::weak_ptr<char> store;
};

// Size narrows the work before a file is read: for 4096 bytes, a queued row recorded with 2048 is
// passed over, while one without a recorded size stays in, as only its bytes can tell. Queued rows
// that still carry their bytes have no file to open; the callers look for those in queued_
// themselves.
std::vector<ImageCandidate> HistoryStore::imageCandidates(std::int64_t byteCount) {
    std::vector<ImageCandidate> candidates;
    auto rows = queued_.clearsEverything() ? std::vector<ClipboardItem>{}
                                           : database_.fetchImages(byteCount, queued_.mask().get());
    // Images on their way whose files are written already compare by their files too.
    for (const auto& [id, row] : queued_.rows())
        if (!row.removed && !row.image && row.listed.kind == ItemKind::image &&
            (!row.listed.fileSize || *row.listed.fileSize == byteCount))
            rows.push_back(row.listed);
    for (const auto& row : rows) {
        // A name that would leave the images folder is never opened.
        if (row.kind != ItemKind::image || !row.imageFilename ||
            !imageFiles::isPlainFileName(*row.imageFilename))
            continue;
        candidates.push_back({row.id, imagesDirectory() / *row.imageFilename, row.fileSize});
    }
    return candidates;
}

std::optional<ClipboardItem> HistoryStore::findDuplicateImage(const ImageData& data) {
    const auto byteCount = static_cast<std::int64_t>(data.size());
    auto match = firstMatchingImage(imageCandidates(byteCount), data);
    if (!match)
        return std::nullopt;
    return item(*match);
}

// The file name derives from the id alone, so the record and the file written under fileName(id)
// agree. createdAt is the time of this call, which for a background import comes after the file
// write.
ClipboardItem HistoryStore::imageRecord(const Uuid& id, std::int64_t byteCount,
                                        Renewal renewal) const {
    ClipboardItem item;
    item.id = id;
    item.kind = ItemKind::image;
    item.imageFilename = imageFiles::fileName(id);
    item.fileSize = byteCount;
    item.createdAt = clock_.now();
    item.sourceBundleID = std::move(renewal.sourceBundleID);
    item.sourceAppName = std::move(renewal.sourceAppName);
    item.originalPath = std::move(renewal.originalPath);
    item.imagePixelSize = std::move(renewal.imagePixelSize);
    return item;
}

bool HistoryStore::addImage(ImageData data, std::optional<std::string> sourceBundleID,
                            std::optional<std::string> sourceAppName,
                            std::optional<std::string> originalPath,
                            std::optional<std::string> imagePixelSize) {
    const NotifyWhenDone notify(*this);
    Renewal renewal{std::move(sourceBundleID), std::move(sourceAppName), std::move(originalPath),
                    std::move(imagePixelSize)};
    auto existing = findDuplicateImage(data);
    // An image still waiting for its file is the same image too.
    if (!existing)
        if (const auto* held = queued_.findLive(
                [&data](const QueuedRows::Row& row) { return row.image && *row.image == data; }))
            existing = held->listed;
    if (existing) {
        bumpToTop(*existing, renewal);
        return true;
    }
    const Uuid id = Uuid::generate();
    // Taken before the bytes are moved: the arguments of holdImage below may be evaluated in
    // either order, so the size cannot be read from data there.
    const auto byteCount = static_cast<std::int64_t>(data.size());
    int systemErrno = 0;
    if (imageFiles::write(imagesDirectory() / imageFiles::fileName(id), data, &systemErrno)) {
        insert(imageRecord(id, byteCount, std::move(renewal)));
        return true;
    }
    // A record without its file would show an image that can never be copied: it is held with
    // its bytes instead, shown, and written once the folder takes it.
    holdImage(imageRecord(id, byteCount, std::move(renewal)),
              std::make_shared<const ImageData>(std::move(data)), systemErrno);
    // Asked only after holdImage has applied the limit on held data, so the result is false if the
    // image is no longer held by then.
    return heldImage(id) != nullptr;
}

// The place in the chain is taken during this call, so imports run in the order they were
// requested. If the same picture is passed twice, the second is compared only after the first is
// recorded, and finds it.
ImageImportHandle HistoryStore::addImageInBackground(ImageData data,
                                                     std::optional<std::string> sourceBundleID,
                                                     std::optional<std::string> sourceAppName,
                                                     std::optional<std::string> originalPath,
                                                     std::optional<std::string> imagePixelSize) {
    auto import = std::make_shared<ImageImport>();
    import->data = std::make_shared<const ImageData>(std::move(data));
    import->renewal = Renewal{std::move(sourceBundleID), std::move(sourceAppName),
                              std::move(originalPath), std::move(imagePixelSize)};
    import->task = std::make_shared<ImageImportTask>();
    import->previous = std::exchange(imageImportTask_, import->task);
    import->store = lifetime_;
    executor_.postMain([this, import] {
        auto begin = [this, import] {
            import->previous.reset();
            if (import->store.expired()) {
                import->task->finish();
                return;
            }
            startImageImport(import);
        };
        if (import->previous)
            import->previous->whenFinished(std::move(begin));
        else
            begin();
    });
    return import->task;
}

void HistoryStore::startImageImport(const std::shared_ptr<ImageImport>& import) {
    auto candidates = imageCandidates(static_cast<std::int64_t>(import->data->size()));
    // The candidates are gathered beforehand on the main thread, so the task needs no store state.
    // The executor is captured by its own reference because the store may be gone when the
    // comparison ends; it must therefore outlive the store.
    executor_.runInBackground(TaskPriority::utility, [this, &executor = executor_, import,
                                                      candidates = std::move(candidates)] {
        auto match = firstMatchingImage(candidates, *import->data);
        executor.postMain([this, import, match] {
            if (import->store.expired()) {
                import->task->finish();
                return;
            }
            compareImageImport(import, match);
        });
    });
}

// The match was found while the main thread went on working, so its id is looked up again: if the
// record is gone, the import continues as a new image.
void HistoryStore::compareImageImport(const std::shared_ptr<ImageImport>& import,
                                      const std::optional<Uuid>& match) {
    const NotifyWhenDone notify(*this);
    std::optional<ClipboardItem> existing;
    if (match)
        existing = item(*match);
    // An image still waiting for its file is the same image too.
    if (!existing)
        if (const auto* held = queued_.findLive([&import](const QueuedRows::Row& row) {
                return row.image && *row.image == *import->data;
            }))
            existing = held->listed;
    if (existing) {
        bumpToTop(*existing, import->renewal);
        import->task->finish();
        return;
    }
    const Uuid id = Uuid::generate();
    executor_.runInBackground(
        TaskPriority::utility, [this, &executor = executor_, import, id,
                                path = imagesDirectory() / imageFiles::fileName(id)] {
            int systemErrno = 0;
            bool written = imageFiles::write(path, *import->data, &systemErrno);
            executor.postMain([this, import, id, written, systemErrno, path] {
                if (import->store.expired()) {
                    // Nobody will record it any more: leave no orphan file
                    // behind.
                    std::error_code ignored;
                    // The error_code overload does not throw, and a file that was never written is
                    // no error here.
                    std::filesystem::remove(path, ignored);
                    import->task->finish();
                    return;
                }
                finishImageImport(import, id, written, systemErrno);
            });
        });
}

// The handle is finished last: the next import starts from it and must already find this image
// among the rows or the held ones.
void HistoryStore::finishImageImport(const std::shared_ptr<ImageImport>& import, const Uuid& id,
                                     bool written, int systemErrno) {
    const NotifyWhenDone notify(*this);
    auto record = imageRecord(id, static_cast<std::int64_t>(import->data->size()), import->renewal);
    if (written)
        insert(std::move(record));
    else
        holdImage(std::move(record), import->data, systemErrno);
    import->task->finish();
}

// The path does not promise a file: a held image has its name before the folder has taken its
// bytes.
std::optional<std::filesystem::path> HistoryStore::imageURL(const ClipboardItem& item) const {
    if (!item.imageFilename)
        return std::nullopt;
    return imagesDirectory() / *item.imageFilename;
}

void HistoryStore::updateOCRText(const ClipboardItem& target, const std::string& text) {
    const NotifyWhenDone notify(*this);
    // A record beyond the window (a search result) is still the user's record to annotate.
    auto current = item(target.id);
    if (!current)
        return;
    // The window's copy is changed only if the record is in it; the queued change below is made
    // either way.
    if (auto index = windowIndex(target.id))
        items.mutate([i = *index, &text](auto& list) { list[i].ocrText = text; });
    current->ocrText = text;
    queueFields(*current, itemField::ocrText);
    // Searches also match recognised text, so a cached result may now lack this image or list it
    // wrongly.
    dropFilterCache();
}

} // namespace tandle
