#pragma once

#include "core/storage/SessionRecord.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

struct sqlite3;

namespace tandle {

// The history file as the program has it open, for a connection apart that opens it by its path:
// the path, and the file (device and inode) the program's connection opened there. SQLite finds
// the log beside a file by name, so once another file is put at the path, a connection opened
// by the path would read that file's pages through the program's log. Such a connection is not
// opened then; the caller reads through the connection the program has open instead.
struct PinnedFile {
    PinnedFile() = default;
    // Whatever the path names (no pin): a file read as it stands, or one no connection holds.
    PinnedFile(std::filesystem::path path) : path(std::move(path)) {} // NOLINT: implicit
    PinnedFile(std::filesystem::path path, std::optional<historyFile::FileNumber> number)
        : path(std::move(path)), number(number) {}

    std::filesystem::path path;
    std::optional<historyFile::FileNumber> number;

    // Whether the path names the pinned file now (always, without a pin).
    bool atItsPath() const;
};

// sqlite3_open_v2 of `name` (the file's path, or a URI of it) with `flags`, kept only when the
// path named the pinned file before and after the opening (the opening holds the file it found
// then; its log is found by name at its first read). When it named another file: SQLITE_CANTOPEN
// and no handle. A failure of SQLite's own leaves its handle for its message, as
// sqlite3_open_v2 does: the caller closes it.
int openPinned(const PinnedFile& file, const std::string& name, sqlite3** db, int flags);

} // namespace tandle
