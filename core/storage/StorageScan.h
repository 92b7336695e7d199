#pragma once

#include "core/storage/StorageBreakdown.h"

#include <filesystem>

namespace tandle {

// Measures the history folder, using the file system only (safe on any thread):
//  - images: regular files anywhere below "images";
//  - database: regular files directly in the folder whose names begin with "history." or
//    "tandle." (case-sensitive): the database, its write-ahead-log companions, legacy files;
//  - metadata: every other regular file directly in the folder.
// Files set aside beside the history (a damaged file, one put in its place) are no part of the
// history open and count nowhere. Hidden entries (names starting with a dot) are skipped, and so is
// everything inside them; symbolic links are never followed nor counted; other folders are not
// measured. Nothing fails: what cannot be read counts as nothing. The three counts are carried over
// unchanged.
StorageBreakdown scanStorageFolder(const std::filesystem::path& historyFolder,
                                   std::int64_t entryCount, std::int64_t textCount,
                                   std::int64_t tagCount);

} // namespace tandle
