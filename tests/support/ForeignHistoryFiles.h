#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tandle::test {

// The rows of `table` in the file at `file` read with the log at `log` beside it. Both are copied
// into `scratch` first, so neither changes.
std::int64_t rowsWithLog(const std::filesystem::path& scratch, const std::filesystem::path& file,
                         const std::filesystem::path& log, const char* table = "items");

// Another program's SQLite file, 300 notes in it and no application's id in its header, made in
// `scratch`: its bytes.
std::string notesFileBytes(const std::filesystem::path& scratch);

} // namespace tandle::test
