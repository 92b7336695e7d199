#include "core/text/TextStatistics.h"

#include "core/support/Unicode.h"
#include "core/text/WordCount.h"

#include <algorithm>

namespace tandle {

TextStatistics TextStatistics::compute(std::string_view text, std::int64_t maxPreviewCharacters) {
    TextStatistics stats{0, 0, 0, false, maxPreviewCharacters};
    if (text.empty())
        return stats;
    stats.characters = static_cast<std::int64_t>(unicode::graphemeCount(text));
    stats.lines = 1 + static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n'));
    stats.isTruncated = maxPreviewCharacters < stats.characters;
    if (!stats.isTruncated) {
        stats.words = static_cast<std::int64_t>(wordCount(text));
    } else if (maxPreviewCharacters > 0) {
        const auto scanned = text.substr(
            0, unicode::graphemePrefixLength(text, static_cast<std::size_t>(maxPreviewCharacters)));
        const auto sampled = static_cast<double>(wordCount(scanned));
        const double estimate = static_cast<double>(stats.characters) /
                                static_cast<double>(maxPreviewCharacters) * sampled;
        stats.words = std::max<std::int64_t>(1, static_cast<std::int64_t>(estimate));
    }
    return stats;
}

std::pair<std::string, bool> TextStatistics::previewSnippet(std::string_view text,
                                                            std::int64_t limit) {
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    const std::size_t cut = unicode::graphemePrefixLength(text, count);
    if (cut < text.size())
        return {unicode::sanitizeUtf8(text.substr(0, cut)), true};
    return {unicode::sanitizeUtf8(text), false};
}

} // namespace tandle
