/*
 * Turns storage events into sentences for the user. A notice is a kind with the few fields its
 * wording needs: the factories fill them, and text() picks the matching function by kind and
 * passes the fields on. Fields are shared between kinds, so they mean something only together with
 * the kind: `dropped` counts images, copies or changes, and `file` may name a log. The functions
 * in the unnamed namespace only build strings; a path comes last in its sentence, on a line of its
 * own.
 */
#include "core/store/StorageNotice.h"

#include <utility>

namespace tandle {

namespace {

std::string cannotSaveText(const StorageFault& fault) {
    return "History can't be saved: " + fault.whatHappened();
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
    // Other kinds speak through the fault's message, with a fallback when it is empty so that the
    // sentence never lacks a reason.
    default:
        why = fault.message.empty() ? std::string("unknown error") : fault.message;
    }
    return "Images can't be saved: " + why + "; they are kept and saved once it works again";
}

// One gives "the oldest image was dropped", 3 gives "the 3 oldest images were dropped"; the verb
// changes with the noun, so the whole phrase is chosen at once.
std::string imagesDroppedText(std::size_t dropped) {
    const std::string what = dropped == 1
                                 ? std::string("the oldest image was dropped")
                                 : "the " + std::to_string(dropped) + " oldest images were dropped";
    return "Too many images are waiting to be saved: " + what;
}

// The checks go from the cases without a moved file to those with one: a replaced history that is
// not kept, then a file that could not be moved, and only then the problems whose text names the
// new place.
std::string movedAsideText(const HistoryRecovery& recovery, const std::string& folder) {
    if (recovery.problem == HistoryFileProblem::replacedNotKept)
        return std::string("Another file took the history's place and ") +
               (recovery.noRoom
                    ? "the disk is full; your history stays open. Free some space before you "
                      "quit:\n"
                    : "your history can't be kept yet; it stays open until it can be:\n") +
               folder;
    // Must stay ahead of the line that reads the path, which needs one to be there.
    if (!recovery.setAsidePath)
        return "The history file can't be used and can't be moved aside: history is not saved. "
               "Its folder:\n" +
               folder;
    const std::string where = "\n" + recovery.setAsidePath->string();
    switch (recovery.problem) {
    case HistoryFileProblem::damaged: {
        // 1 gives "1 item was", while 0 and 12 give "0 items were" and "12 items were".
        const auto n = recovery.savedItems;
        return "The history file was damaged; " + std::to_string(n) +
               (n == 1 ? " item was" : " items were") +
               " saved in a new one and the damaged file moved to:" + where;
    }
    case HistoryFileProblem::foreign:
        return "The file at the history's place belongs to another program; a new history was "
               "started and the file moved to:" +
               where;
    case HistoryFileProblem::replaced:
        return "Another history file was put in the place of the one open; the open history was "
               "kept and that file moved to:" +
               where;
    // Both leave the switch for the general sentence below, though replacedNotKept has already
    // returned above and does not get this far.
    case HistoryFileProblem::notADatabase:
    case HistoryFileProblem::replacedNotKept:
        break;
    }
    return "The history file could not be read; a new history was started and the file moved "
           "to:" +
           where;
}

// Copies made while the history can't be saved are written once it can be (the user is told
// then); a quit before that loses them (the next start tells how many).
constexpr const char* keptUntilQuitText = "new copies are kept only until you quit:\n";

std::string folderReadOnlyText(const std::string& folder, bool unshownChanges) {
    const std::string start = "History can't be saved: its folder can't be written. ";
    // The two phrases exclude each other: with unshown changes the text does not say that the
    // history is shown.
    const std::string shown =
        unshownChanges ? "Its latest changes are not shown; " : "Your history is shown; ";
    return start + shown + keptUntilQuitText + folder;
}

std::string fileReadOnlyText(const std::string& file) {
    return "History can't be saved: the history file can't be written. Your history is shown; " +
           std::string(keptUntilQuitText) + file;
}

std::string sharedMemoryReadOnlyText(const std::string& file) {
    return "History can't be saved: its shared-memory file can't be written. Your history is "
           "shown; " +
           std::string(keptUntilQuitText) + file;
}

// The reason stands inside the sentence, so it should come without a capital or a full stop, as
// "its folder can't be made" does.
std::string cannotOpenText(const std::string& folder, const std::string& reason) {
    return "History can't be opened: " + reason + ". New copies are kept only until you quit:\n" +
           folder;
}

// `saved` must not exceed `copied`: the counts are unsigned, and the difference would wrap. With 5
// copied and 2 saved the text says that 2 are in the history and 3 are not.
std::string copyCutShortText(std::size_t copied, std::size_t saved) {
    const std::string files = std::to_string(copied) + (copied == 1 ? " file" : " files");
    if (saved == 0)
        return "Tandle was quit before a copy of " + files +
               " was saved: none of them are in "
               "the history. Copy them again to keep them";
    return "Tandle was quit before a copy of " + files +
           " was saved whole: " + std::to_string(saved) + " of them are in the history, " +
           std::to_string(copied - saved) + " are not. Copy them again to keep them all";
}

std::string copiesDroppedText(std::size_t dropped) {
    const std::string what = dropped == 1
                                 ? std::string("the oldest copy was dropped")
                                 : "the " + std::to_string(dropped) + " oldest copies were dropped";
    return "Too many copies are waiting to be saved: " + what;
}

// One change is written as a word, 4 as "4 changes". The text says only that the history may miss
// something, unlike changesLostText, which states a loss.
std::string changesUnsavedText(std::size_t changes) {
    return "Tandle was quit before " +
           (changes == 1 ? std::string("one change") : std::to_string(changes) + " changes") +
           " to the history could be saved: the history may miss the last things you copied or "
           "changed";
}

// Tells of a single change, not of a history that can't be saved: the closing sentence says the
// rest went through.
std::string changeGivenUpText(const StorageFault& fault) {
    return "A change to the history can't be saved and was given up: " +
           (fault.message.empty() ? std::string("unknown error") : fault.message) +
           ". Everything else is saved";
}

std::string logSetAsideText(const std::string& log) {
    return "The history's latest changes were written for a history file no longer at its "
           "place; they were set aside, not added to the history, in:\n" +
           log;
}

std::string changesLostText(std::size_t changes) {
    return "Tandle was quit while the history couldn't be saved: " +
           (changes == 1 ? std::string("one change made meanwhile was")
                         : std::to_string(changes) + " changes made meanwhile were") +
           " lost. Copy again what you need";
}

} // namespace

StorageNotice StorageNotice::savedAgainNotice() {
    StorageNotice notice;
    notice.kind = Kind::savedAgain;
    return notice;
}

// The number of changes travels in `dropped`, as it does for changesUnsavedOf; only the kind tells
// the two apart.
StorageNotice StorageNotice::changesLostOf(std::size_t changes) {
    StorageNotice notice;
    notice.kind = Kind::changesLost;
    notice.dropped = changes;
    return notice;
}

// The log's path goes into `file`, where text() looks for it under this kind.
StorageNotice StorageNotice::logSetAsideIn(std::string log) {
    StorageNotice notice;
    notice.kind = Kind::logSetAside;
    notice.file = std::move(log);
    return notice;
}

StorageNotice StorageNotice::changesUnsavedOf(std::size_t changes) {
    StorageNotice notice;
    notice.kind = Kind::changesUnsaved;
    notice.dropped = changes;
    return notice;
}

// Both counts are kept, not the difference, as the text names the total and treats zero saved on
// its own.
StorageNotice StorageNotice::copyCutShortOf(std::size_t copiedFiles, std::size_t savedFiles) {
    StorageNotice notice;
    notice.kind = Kind::copyCutShort;
    notice.copiedFiles = copiedFiles;
    notice.savedFiles = savedFiles;
    return notice;
}

// Leaves setAsideLogs as the notice starts with it; logs put there afterwards are listed by
// text().
StorageNotice StorageNotice::movedAsideFrom(std::string folder, HistoryRecovery recovery) {
    // Built field by field: GCC 12 takes a braced notice's unused fault for uninitialised.
    StorageNotice notice;
    notice.kind = Kind::movedAside;
    notice.folder = std::move(folder);
    notice.recovery = std::move(recovery);
    return notice;
}

StorageNotice StorageNotice::readOnlyFolder(std::string folder, bool unshownChanges) {
    StorageNotice notice;
    notice.kind = Kind::folderReadOnly;
    notice.folder = std::move(folder);
    notice.unshownChanges = unshownChanges;
    return notice;
}

StorageNotice StorageNotice::readOnlyFile(std::string file) {
    StorageNotice notice;
    notice.kind = Kind::fileReadOnly;
    notice.file = std::move(file);
    return notice;
}

StorageNotice StorageNotice::readOnlySharedMemory(std::string file) {
    StorageNotice notice;
    notice.kind = Kind::sharedMemoryReadOnly;
    notice.file = std::move(file);
    return notice;
}

StorageNotice StorageNotice::openFailed(std::string folder, std::string reason) {
    StorageNotice notice;
    notice.kind = Kind::cannotOpen;
    notice.folder = std::move(folder);
    notice.reason = std::move(reason);
    return notice;
}

std::string StorageNotice::text() const {
    switch (kind) {
    case Kind::cannotSave:
        return cannotSaveText(fault);
    case Kind::imagesHeld:
        return imagesHeldText(fault);
    case Kind::imagesDropped:
        return imagesDroppedText(dropped);
    case Kind::folderReadOnly:
        return folderReadOnlyText(folder, unshownChanges);
    case Kind::fileReadOnly:
        return fileReadOnlyText(file);
    case Kind::sharedMemoryReadOnly:
        return sharedMemoryReadOnlyText(file);
    case Kind::cannotOpen:
        return cannotOpenText(folder, reason);
    case Kind::copyCutShort:
        return copyCutShortText(copiedFiles, savedFiles);
    case Kind::copiesDropped:
        return copiesDroppedText(dropped);
    case Kind::changesUnsaved:
        return changesUnsavedText(dropped);
    case Kind::changeGivenUp:
        return changeGivenUpText(fault);
    case Kind::logSetAside:
        return logSetAsideText(file);
    case Kind::savedAgain:
        return "History is saved again, with everything kept meanwhile";
    case Kind::changesLost:
        return changesLostText(dropped);
    // The one kind whose case leaves the switch, since its text may grow by the logs below.
    case Kind::movedAside:
        break;
    }
    std::string text = movedAsideText(recovery, folder);
    // Each log adds its own sentence and line, in the order held; with no logs the text ends with
    // what movedAsideText gave.
    for (const auto& log : setAsideLogs)
        text += "\nThe latest changes of the history that was there were set aside in:\n" + log;
    return text;
}

} // namespace tandle
