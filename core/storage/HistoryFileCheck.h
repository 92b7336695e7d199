#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"
#include "core/storage/HistoryRecovery.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tandle::historyFile {

// What stands at the history path, judged without changing a byte of it, with the write-ahead
// log beside it when there is one (the log belongs to the file at the path).
enum class Verdict {
    fresh,        // nothing there, or a zero-length file
    ours,         // marked with our application id
    adoptable,    // unmarked, but our tables (an older file of ours) or no tables at all
    notADatabase, // not a SQLite file
    foreign,      // another application's database
    damaged,      // a SQLite file whose schema cannot be read
    undecided,    // could not be read now (locked, no permission): left as it is
};

Verdict examine(const std::filesystem::path& file, std::int32_t applicationID);
// The problem a file of that verdict (one that cannot serve) is told as.
HistoryFileProblem problemOf(Verdict verdict);

// Why a file is set aside, which its new name tells: it could not serve as the history, or it
// is a sound history put in the place of the one open (which was kept).
enum class SetAsideReason { unusable, replacement };

// Renames the file (with its write-ahead log) to "<name>.unusable-<UTC date>" (or
// ".replacement-") in the same folder; the new path, or nothing when it could not be moved.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file,
                                              SetAsideReason reason = SetAsideReason::unusable);

// Whether `name` is that of a file set aside beside the history "history.sqlite3" (or of its
// log): no part of the history open.
bool isSetAsideName(std::string_view name);

// Every row of `items` and `folders` that can still be read from a damaged file, whatever
// its layout; pages that fail are stepped over.
struct Salvage {
    std::vector<ClipboardItem> items;
    std::vector<CustomTag> tags;
};
Salvage salvage(sqlite3* db);

// The columns `items` has now, read with PRAGMA table_info (empty when it cannot be read).
std::vector<std::string> itemColumns(sqlite3* db);

} // namespace tandle::historyFile
