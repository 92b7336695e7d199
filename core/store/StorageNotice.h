#pragma once

#include "core/storage/HistoryRecovery.h"
#include "core/storage/StorageFault.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tandle {

// Something about the history file the user must be told of, once.
struct StorageNotice {
    enum class Kind {
        cannotSave,     // writes fail; what was copied is kept in memory and written later
        movedAside,     // an unusable file was set aside and a new history started
        imagesHeld,     // image files cannot be written; the images are kept and written later
        imagesDropped,  // images kept for later went beyond their memory budget
        folderReadOnly, // the history's folder takes no file: shown read-only, copies in memory
        fileReadOnly,   // the history file can't be written: shown read-only, copies in memory
        sharedMemoryReadOnly, // its shared-memory file can't be written: the same
        cannotOpen,     // no history could be opened at all: copies live in memory until the end
        copyCutShort,   // the program ended before a copy of many files was all saved
        copiesDropped,  // copies kept for later (texts, images) went beyond their memory budget
        changesUnsaved, // the program ended before every change was written
        changeGivenUp,  // the file refused a change for a reason no retry changes
        logSetAside,    // a log found beside a file it was not written for was set aside
        savedAgain,     // the history told as not saved is saved again, with what waited
        changesLost,    // the last run was quit while the history couldn't be saved
    };
    Kind kind = Kind::cannotSave;
    StorageFault fault;       // cannotSave, imagesHeld, changeGivenUp
    HistoryRecovery recovery; // movedAside
    std::size_t dropped = 0;  // imagesDropped, copiesDropped; changesUnsaved, changesLost: how many
    std::string folder;       // the history's: folderReadOnly, movedAside, cannotOpen
    // fileReadOnly: the history file; sharedMemoryReadOnly: that file; logSetAside: the log's
    // new path.
    std::string file;
    std::string reason;       // cannotOpen: why, as the user reads it
    // movedAside: logs set aside at the same opening, with the changes they hold (their paths).
    std::vector<std::string> setAsideLogs;
    // folderReadOnly: a log beside the file holds changes a read-only opening cannot show.
    bool unshownChanges = false;
    // copyCutShort: how many files the copy had, and how many of them were saved.
    std::size_t copiedFiles = 0;
    std::size_t savedFiles = 0;

    // An unusable file set aside (or not) at the opening of the history in `folder`.
    static StorageNotice movedAsideFrom(std::string folder, HistoryRecovery recovery);
    // The history in `folder` opened read-only, its log's changes unshown or not.
    static StorageNotice readOnlyFolder(std::string folder, bool unshownChanges);
    // The history file `file` opened read-only, as it cannot be written (its folder can).
    static StorageNotice readOnlyFile(std::string file);
    // The history's shared-memory file `file` ("-shm") can't be written, at the opening or
    // while the history is open: what is copied is kept in memory until it can be.
    static StorageNotice readOnlySharedMemory(std::string file);
    // The history in `folder` could not be opened, for `reason` ("its folder can't be written").
    static StorageNotice openFailed(std::string folder, std::string reason);
    // A copy of `copiedFiles` files of which the end of the last run let `savedFiles` be saved.
    static StorageNotice copyCutShortOf(std::size_t copiedFiles, std::size_t savedFiles);
    // `changes` changes the end of the last run could not write.
    static StorageNotice changesUnsavedOf(std::size_t changes);
    // The history opened without the log beside it, which was written for another file (the
    // history a run had open when another file took its path) and was moved whole to `log`,
    // with the changes it holds.
    static StorageNotice logSetAsideIn(std::string log);
    // What waited while the history couldn't be saved is written now.
    static StorageNotice savedAgainNotice();
    // `changes` changes kept while the history couldn't be saved, which the last run's quit lost.
    static StorageNotice changesLostOf(std::size_t changes);

    // The toast's text: "History can't be saved: disk full", and so on. A path it names stands
    // last, on a line of its own, so that a toast too narrow for it wraps it whole.
    std::string text() const;
};

} // namespace tandle
