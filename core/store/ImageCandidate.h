#pragma once

#include "core/support/Uuid.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tandle {

// The bytes of an image as the store keeps them in its PNG files.
using ImageData = std::vector<std::uint8_t>;

// A stored image that new data may duplicate: its record, file and stored byte count (absent
// for rows without a size, which the legacy import can leave).
struct ImageCandidate {
    Uuid id;
    std::filesystem::path url;
    std::optional<std::int64_t> byteCount;
};

// Byte-identical comparison of one candidate's file with `data`. The stored size and then the
// file's size rule a candidate out before its file is read; an unreadable file never matches.
// Touches no store state, so it may run on any thread.
bool imageMatches(const ImageCandidate& candidate, std::int64_t byteCount, const ImageData& data);

// The first candidate, in the given order, whose file holds exactly `data`.
std::optional<Uuid> firstMatchingImage(const std::vector<ImageCandidate>& candidates,
                                       const ImageData& data);

namespace imageFiles {

// "<UPPER-CASE-UUID>.png": every image file is named after its record.
std::string fileName(const Uuid& id);
// A name that stays inside the images folder when joined to it: one component, no "." or "..".
bool isPlainFileName(std::string_view name);
// Writes (replacing) the whole file; false when any part of it failed, with the system's error
// number in `systemErrno` when given.
bool write(const std::filesystem::path& path, const ImageData& data, int* systemErrno = nullptr);

} // namespace imageFiles

} // namespace tandle
