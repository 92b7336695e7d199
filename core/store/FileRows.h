#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Date.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tandle::fileRows {

// The size the file's attributes give, for folders too; absent when they cannot be read.
std::optional<std::int64_t> attributeSize(const std::filesystem::path& path);
// The device the file is on, for telling later whether its file system is the one there.
std::optional<std::int64_t> deviceOf(const std::filesystem::path& path);
// The last component of a path, as a URL names it: a trailing slash does not count.
std::string lastComponent(const std::filesystem::path& path);

// A new file record for `path`: a fresh id, its name and its size read from the file system.
ClipboardItem newRecord(const std::filesystem::path& path);

// The records of one copy of many files, newest first: a path named twice counts once, at its
// last place, and the copy's last file is the newest. Each is the stored record of its path from
// `known` when there is one, else a new record; every one is dated `now`, a microsecond apart
// so that the copy's order survives sorting by date. Reads the file system: run it off the
// main thread when the copy is large.
std::vector<ClipboardItem> newestFirst(const std::vector<std::filesystem::path>& paths,
                                       const std::unordered_map<std::string, ClipboardItem>& known,
                                       Date now);

} // namespace tandle::fileRows
