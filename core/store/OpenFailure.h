#pragma once

#include "core/storage/DatabaseError.h"

#include <filesystem>
#include <string>

namespace tandle {

// Why the history in `folder` could not be opened, as the user reads it: what stands in the
// folder's way, a folder that can't be written (`folderWritable` false) or made, else the
// opening's own error.
std::string openFailureReason(const std::filesystem::path& folder, const DatabaseError& error,
                              bool folderWritable);

} // namespace tandle
