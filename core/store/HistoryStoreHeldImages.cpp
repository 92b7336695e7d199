// Images whose file the images folder did not take: held in memory and shown, their files
// written later on the worker, or at once when the process ends.
#include "core/store/HistoryStore.h"

#include "core/support/Executor.h"
#include "core/support/Log.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unordered_set>

namespace tandle {

void HistoryStore::holdImage(ClipboardItem record, std::shared_ptr<const ImageData> data,
                             int systemErrno) {
    Log::error("Store", "Cannot write an image file; the image is kept until it can be");
    auto dropped = pendingImages_.put(record, std::move(data));
    const bool heldNew = std::none_of(dropped.begin(), dropped.end(),
                                      [&record](const auto& r) { return r.id == record.id; });
    if (heldNew)
        showInserted(std::move(record));
    if (!imagesHeldReported_) {
        imagesHeldReported_ = true;
        StorageNotice notice;
        notice.kind = StorageNotice::Kind::imagesHeld;
        notice.fault.code = systemErrno;
        notice.fault.message = std::system_category().message(systemErrno);
        notice.fault.kind = systemErrno == ENOSPC || systemErrno == EDQUOT
                                ? StorageFaultKind::diskFull
                                : StorageFaultKind::readOnly;
        notify(std::move(notice));
    }
    if (!dropped.empty()) {
        std::unordered_set<Uuid> ids;
        for (const auto& gone : dropped)
            ids.insert(gone.id);
        removeFromWindow([&ids](const ClipboardItem& i) { return ids.contains(i.id); });
        dropFilterCache();
        StorageNotice notice;
        notice.kind = StorageNotice::Kind::imagesDropped;
        notice.dropped = dropped.size();
        notify(std::move(notice));
    }
    scheduleRetry();
}

void HistoryStore::writeHeldImages() {
    std::vector<Uuid> written;
    for (const auto& entry : pendingImages_.entries()) {
        const auto& name = entry.record.imageFilename;
        if (!name || !imageFiles::write(imagesDirectory() / *name, *entry.data))
            break; // the folder still refuses: the rest waits too, in order
        pending_.putRecord(entry.record);
        written.push_back(entry.record.id);
    }
    for (const auto& id : written)
        pendingImages_.remove(id);
    if (!written.empty())
        Log::info("Store", std::to_string(written.size()) + " kept images were saved");
    if (pendingImages_.empty())
        imagesHeldReported_ = false;
}

void HistoryStore::startHeldImageWrite() {
    if (heldImageWrite_ || pendingImages_.empty())
        return;
    std::vector<HeldImageFile> files;
    for (const auto& entry : pendingImages_.entries()) {
        if (!entry.record.imageFilename)
            break;
        files.push_back(
            {entry.record.id, imagesDirectory() / *entry.record.imageFilename, entry.data});
    }
    if (files.empty())
        return;
    heldImageWrite_ = std::make_shared<char>();
    executor_.runInBackground(TaskPriority::utility, [this, &executor = executor_,
                                                      files = std::move(files), pass = gate_.pass(),
                                                      write = heldImageWrite_,
                                                      alive = std::weak_ptr<char>(lifetime_)] {
        std::size_t written = 0;
        // Inside the gate: the store's own last write at its end never runs beside this one.
        pass.enter([&] {
            while (written < files.size() &&
                   imageFiles::write(files[written].path, *files[written].data))
                ++written; // the folder still refuses: the rest waits too, in order
        });
        executor.postMain([this, alive, write, files, written] {
            // A write the store's last save overtook has nothing left to do.
            if (!alive.expired() && write == heldImageWrite_)
                landHeldImages(files, written);
        });
    });
}

void HistoryStore::landHeldImages(const std::vector<HeldImageFile>& files, std::size_t written) {
    heldImageWrite_.reset();
    std::size_t saved = 0;
    for (std::size_t i = 0; i < written; ++i) {
        const HeldImageFile& file = files[i];
        if (const ClipboardItem* held = pendingImages_.record(file.id)) {
            // Its state now, with any star or tag given while the file was being written.
            pending_.putRecord(*held);
            pendingImages_.remove(file.id);
            ++saved;
            continue;
        }
        const bool named =
            pending_.findRecord([&file](const ClipboardItem& r) { return r.id == file.id; }) ||
            database_.rowNamesImageFile(file.id.toString(), file.path.filename().string());
        if (!named) {
            // Deleted, cleared or let go while its file was being written: the file goes too.
            std::error_code ignored;
            std::filesystem::remove(file.path, ignored);
        }
    }
    if (saved > 0)
        Log::info("Store", std::to_string(saved) + " kept images were saved");
    if (pendingImages_.empty())
        imagesHeldReported_ = false;
    writePendingRows();
    if (!pendingImages_.empty())
        scheduleRetry();
}

void HistoryStore::saveWhatWaits() {
    noteUnfinishedCopies();
    // A folder that takes files again by now gets the history reopened for writing first.
    reopenForWriting();
    heldImageWrite_.reset();
    writeLargeCopiesNow();
    gate_.pass().enter([this] {
        writeHeldImages();
        writeTextsNow();
    });
    writePendingRows();
}

} // namespace tandle
