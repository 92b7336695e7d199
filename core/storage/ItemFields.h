#pragma once

namespace tandle {

// Fields of a stored row, as flags: a change kept in memory while the file refused it writes
// back only the fields it set, so that whatever else the file holds of the row stays.
namespace itemField {
inline constexpr unsigned createdAt = 1u << 0;
inline constexpr unsigned source = 1u << 1; // the bundle identifier and the application's name
inline constexpr unsigned favorite = 1u << 2;
inline constexpr unsigned folder = 1u << 3;
inline constexpr unsigned text = 1u << 4;
inline constexpr unsigned ocrText = 1u << 5;
inline constexpr unsigned originalPath = 1u << 6;
inline constexpr unsigned imagePixelSize = 1u << 7;
// What a copy of something already stored changes: it moves up, with the new source.
inline constexpr unsigned promotion = createdAt | source;
} // namespace itemField

using ItemFields = unsigned;

} // namespace tandle
