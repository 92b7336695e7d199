// Images whose file the images folder did not take: shown, their bytes queued with their row;
// the writer writes the file first and the row once the file is in.
#include "core/store/HistoryStore.h"

#include "core/support/Log.h"

#include <cerrno>
#include <system_error>

namespace tandle {

void HistoryStore::holdImage(ClipboardItem record, std::shared_ptr<const ImageData> data,
                             int systemErrno) {
    Log::error("Store", "Cannot write an image file; the image is kept until it can be");
    const NotifyWhenDone notify(*this);
    const Uuid id = record.id;
    queueRecord(record, std::move(data));
    // Held from the start: its file was refused already.
    queued_.find(id)->refused = true;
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
        this->notify(std::move(notice));
    }
    keepWithinHeldBudget();
}

} // namespace tandle
