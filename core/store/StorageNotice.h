#pragma once

#include "core/storage/HistoryRecovery.h"
#include "core/storage/StorageFault.h"

#include <cstddef>
#include <string>

namespace tandle {

// Something about the history file the user must be told of, once.
struct StorageNotice {
    enum class Kind {
        cannotSave,     // writes fail; what was copied is kept in memory and written later
        movedAside,     // an unusable file was set aside and a new history started
        imagesHeld,     // image files cannot be written; the images are kept and written later
        imagesDropped,  // images kept for later went beyond their memory budget
        folderReadOnly, // the history's folder takes no file: shown read-only, copies in memory
    };
    Kind kind = Kind::cannotSave;
    StorageFault fault;       // cannotSave, imagesHeld
    HistoryRecovery recovery; // movedAside
    std::size_t dropped = 0;  // imagesDropped
    std::string folder;       // folderReadOnly
    // folderReadOnly: a log beside the file holds changes a read-only opening cannot show.
    bool unshownChanges = false;

    // The history in `folder` opened read-only, its log's changes unshown or not.
    static StorageNotice readOnlyFolder(std::string folder, bool unshownChanges);

    // The toast's text: "History can't be saved: disk full", and so on.
    std::string text() const;
};

} // namespace tandle
