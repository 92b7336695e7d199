/*
 * Turns counts and byte sizes into short text with the locale's digits; the nouns and units stay
 * English.
 */
#include "tandle/presentation/CountText.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace tandle {

// Only exactly 1 takes the singular, so 0 reads with the plural.
QString counted(std::int64_t count, const char* one, const char* many) {
    return QLocale().toString(static_cast<qlonglong>(count)) + u' ' +
           QString::fromLatin1(count == 1 ? one : many);
}

QString byteCountText(std::int64_t bytes, const QLocale& locale) {
    if (bytes < 1000)
        return locale.toString(static_cast<qlonglong>(bytes)) +
               (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    static constexpr std::array units{"kB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes);
    for (std::size_t i = 0; i < units.size(); ++i) {
        value /= 1000.0;
        const int decimals = i == 0 ? 0 : 1;
        const double scale = i == 0 ? 1.0 : 10.0;
        // Rounding comes before the size test, since rounding can itself reach 1000. For 1,240,000
        // bytes, 1240 kB is too big, so the next turn gives 1.24, rounded to "1.2 MB".
        const double rounded = std::round(value * scale) / scale;
        // 999,600 bytes read 1 MB, not 1,000 kB.
        if (rounded < 1000.0 || i + 1 == units.size()) {
            const bool whole = rounded == std::floor(rounded);
            return locale.toString(rounded, 'f', whole ? 0 : decimals) + u' ' +
                   QLatin1String(units[i]);
        }
    }
    // Not reached: the last unit is accepted whatever the value.
    return {};
}

} // namespace tandle
