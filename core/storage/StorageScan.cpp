/*
 * Adds up the history folder in two passes that write to one result: a recursive walk below
 * images, then a flat listing of the folder itself. Since the listing does not descend, no file
 * below images is counted by both passes. Both take sizes from the same helper, and a directory
 * error ends a pass with the sums gathered so far.
 */
#include "core/storage/StorageScan.h"

#include "core/storage/HistoryFileCheck.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tandle {

namespace fs = std::filesystem;

namespace {

bool isHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

bool isDatabaseFile(std::string_view name) {
    // The dot is part of the prefix: history.db-wal counts as database, while a file named history
    // or History.db goes to the metadata bytes.
    return name.starts_with("history.") || name.starts_with("tandle.");
}

// The size of a regular file that is not a symbolic link, or nothing.
std::optional<std::int64_t> regularFileSize(const fs::directory_entry& entry) {
    std::error_code error;
    // is_regular_file follows links, so a link to a file would pass it; the is_symlink test is
    // what keeps such links out.
    if (!entry.is_regular_file(error) || error || entry.is_symlink(error) || error)
        return std::nullopt;
    const std::uintmax_t size = entry.file_size(error);
    if (error)
        return std::nullopt;
    return std::int64_t(size);
}

void scanImages(const fs::path& folder, StorageBreakdown& result) {
    std::error_code error;
    // Symbolic links to folders are not entered (no follow_directory_symlink); an unreadable
    // subfolder is passed over.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    // Without an images folder both image figures stay at zero.
    if (error)
        return;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        const fs::directory_entry& entry = *it;
        if (isHidden(entry.path())) {
            std::error_code ignored;
            // Must come before the loop's increment, which would otherwise descend into the hidden
            // folder and count what it holds.
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                it.disable_recursion_pending();
            continue;
        }
        if (const auto size = regularFileSize(entry)) {
            result.imageBytes += *size;
            result.imageCount += 1;
        }
    }
}

void scanTopLevel(const fs::path& folder, StorageBreakdown& result) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        // A file set aside is no part of the history open: the figures leave it out.
        if (name == "images" || isHidden(entry.path()) || historyFile::isSetAsideName(name))
            continue;
        const auto size = regularFileSize(entry);
        // Subfolders have no size here, so they add to neither sum.
        if (!size)
            continue;
        (isDatabaseFile(name) ? result.databaseBytes : result.metadataBytes) += *size;
    }
}

} // namespace

StorageBreakdown scanStorageFolder(const fs::path& historyFolder, std::int64_t entryCount,
                                   std::int64_t textCount, std::int64_t tagCount) {
    StorageBreakdown result;
    result.entryCount = entryCount;
    result.textCount = textCount;
    result.tagCount = tagCount;
    scanImages(historyFolder / "images", result);
    scanTopLevel(historyFolder, result);
    return result;
}

} // namespace tandle
