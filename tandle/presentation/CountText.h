#pragma once

#include <QString>

#include <cstdint>

namespace tandle {

// A count in the locale's digits and the noun that goes with it: "1 line", "0 lines",
// "12,345 words". What every count of lines, words, characters and clips reads.
QString counted(std::int64_t count, const char* one, const char* many);

} // namespace tandle
