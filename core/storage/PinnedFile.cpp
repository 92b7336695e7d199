/*
 * Opens a connection by path and checks on both sides of the opening that the path still names the
 * pinned file.
 */
#include "core/storage/PinnedFile.h"

#include <sqlite3.h>

namespace tandle {

bool PinnedFile::atItsPath() const {
    return !number || historyFile::fileNumber(path) == number;
}

int openPinned(const PinnedFile& file, const std::string& name, sqlite3** db, int flags) {
    *db = nullptr;
    if (!file.atItsPath())
        return SQLITE_CANTOPEN;
    const int result = sqlite3_open_v2(name.c_str(), db, flags, nullptr);
    if (result != SQLITE_OK || file.atItsPath())
        return result;
    // The opening succeeded, but perhaps on another file, so its handle is given up.
    sqlite3_close_v2(*db);
    *db = nullptr;
    return SQLITE_CANTOPEN;
}

} // namespace tandle
