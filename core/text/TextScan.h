#pragma once

#include <string_view>

// Small text helpers shared by the detectors and transforms (internal to core/text).
namespace tandle::textscan {

// Blanks: spaces of every kind (category Zs, the no-break space included) and the tab.
bool isBlank(char32_t c);
// Removes blanks, but not line breaks, from both ends.
std::string_view trimBlanks(std::string_view text);
inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace tandle::textscan
