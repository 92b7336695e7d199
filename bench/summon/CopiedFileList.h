#pragma once

#include <filesystem>

namespace tandle::bench {

// Another client's copy of `count` new files: makes them in `folder` (created when missing) and
// writes their text/uri-list to `list`, for xclip to offer.
void writeCopiedFileList(const std::filesystem::path& folder, const std::filesystem::path& list,
                         int count);

} // namespace tandle::bench
