#pragma once

#include <cstddef>
#include <string_view>

namespace tandle {

// The number of words by Unicode word segmentation (UAX #29): segments of letters, numbers,
// kana or ideographs; spaces and punctuation are not words.
std::size_t wordCount(std::string_view utf8);

} // namespace tandle
