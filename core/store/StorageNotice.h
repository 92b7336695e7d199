#pragma once

#include "core/storage/HistoryRecovery.h"
#include "core/storage/StorageFault.h"

#include <string>

namespace tandle {

// Something about the history file the user must be told of, once.
struct StorageNotice {
    enum class Kind {
        cannotSave, // writes fail; what was copied is kept in memory and written later
        movedAside, // an unusable file was set aside and a new history started
    };
    Kind kind = Kind::cannotSave;
    StorageFault fault;       // cannotSave
    HistoryRecovery recovery; // movedAside

    // The toast's text: "History can't be saved: disk full", and so on.
    std::string text() const;
};

} // namespace tandle
