#pragma once

#include <filesystem>
#include <string>

namespace tandle {

// A "file:" URI of `path` for sqlite3_open_v2 with the query `query` ("mode=ro", "immutable=1"):
// characters that mean something in a URI are written as %XX.
std::string fileUri(const std::filesystem::path& path, const std::string& query);

} // namespace tandle
