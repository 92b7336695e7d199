#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace tandle {

// A count in the locale's digits and the noun that goes with it: "1 line", "0 lines",
// "12,345 words". What every count of lines, words, characters and clips reads.
QString counted(std::int64_t count, const char* one, const char* many);

// A size in bytes as every window writes it, in decimal units: "0 bytes", "1 byte", "999 bytes",
// "12 kB" (whole kilobytes), "1.2 MB", "2 GB" (a tenth from megabytes on, when not zero).
QString byteCountText(std::int64_t bytes, const QLocale& locale = QLocale());

} // namespace tandle
