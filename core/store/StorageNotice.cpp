#include "core/store/StorageNotice.h"

namespace tandle {

namespace {

std::string cannotSaveText(const StorageFault& fault) {
    const std::string prefix = "History can't be saved: ";
    switch (fault.kind) {
    case StorageFaultKind::diskFull:
        return prefix + "disk full";
    case StorageFaultKind::readOnly:
        return prefix + "the history file is read-only";
    case StorageFaultKind::locked:
        return prefix + "the history file is locked by another program";
    case StorageFaultKind::other:
        break;
    }
    return prefix + (fault.message.empty() ? std::string("unknown error") : fault.message);
}

std::string imagesHeldText(const StorageFault& fault) {
    std::string why;
    switch (fault.kind) {
    case StorageFaultKind::diskFull:
        why = "disk full";
        break;
    case StorageFaultKind::readOnly:
        why = "the images folder can't be written";
        break;
    default:
        why = fault.message.empty() ? std::string("unknown error") : fault.message;
    }
    return "Images can't be saved: " + why + "; they are kept and saved once it works again";
}

std::string imagesDroppedText(std::size_t dropped) {
    const std::string what = dropped == 1
                                 ? std::string("the oldest image was dropped")
                                 : "the " + std::to_string(dropped) + " oldest images were dropped";
    return "Too many images are waiting to be saved: " + what;
}

std::string movedAsideText(const HistoryRecovery& recovery) {
    if (!recovery.setAsidePath)
        return "The history file can't be used and can't be moved aside: history is not saved";
    const std::string where = recovery.setAsidePath->string();
    switch (recovery.problem) {
    case HistoryFileProblem::damaged: {
        const auto n = recovery.savedItems;
        return "The history file was damaged and was moved to " + where + "; " + std::to_string(n) +
               (n == 1 ? " item was saved" : " items were saved");
    }
    case HistoryFileProblem::foreign:
        return "The file at the history's place belongs to another program; it was moved to " +
               where + " and a new history was started";
    case HistoryFileProblem::notADatabase:
        break;
    }
    return "The history file could not be read; it was moved to " + where +
           " and a new history was started";
}

} // namespace

std::string StorageNotice::text() const {
    switch (kind) {
    case Kind::cannotSave:
        return cannotSaveText(fault);
    case Kind::imagesHeld:
        return imagesHeldText(fault);
    case Kind::imagesDropped:
        return imagesDroppedText(dropped);
    case Kind::folderReadOnly:
        return "History can't be saved: its folder " + folder +
               " can't be written. Your history is shown; new copies are kept until you quit";
    case Kind::movedAside:
        break;
    }
    return movedAsideText(recovery);
}

} // namespace tandle
