/*
 * Counts lines, words and characters of a text, either in one call or part by part, and cuts
 * previews. Both ways of counting end in the same helper, which counts words exactly when the text
 * fits the bound and otherwise scales up the count of a prefix. The part-wise counter keeps
 * running totals for the whole text but stores only as much of its beginning as that helper needs.
 */
#include "core/text/TextStatistics.h"

#include "core/support/Unicode.h"
#include "core/text/WordCount.h"

#include <algorithm>

namespace tandle {

namespace {

// The statistics of a non-empty text of `characters` characters and `lineFeeds` line feeds whose
// beginning `scanned` holds all of it, or more than `maxPreviewCharacters` characters.
TextStatistics countedWith(std::string_view scanned, std::int64_t characters,
                           std::int64_t lineFeeds, std::int64_t maxPreviewCharacters) {
    TextStatistics stats{1 + lineFeeds, 0, characters, false, maxPreviewCharacters};
    stats.isTruncated = maxPreviewCharacters < characters;
    if (!stats.isTruncated) {
        stats.words = static_cast<std::int64_t>(wordCount(scanned));
    } else if (maxPreviewCharacters > 0) {
        const auto prefix = scanned.substr(
            0,
            unicode::graphemePrefixLength(scanned, static_cast<std::size_t>(maxPreviewCharacters)));
        // With 10000 characters, a bound of 1000 and 180 words in the prefix, the estimate is 10.0
        // * 180 = 1800.
        const auto sampled = static_cast<double>(wordCount(prefix));
        const double estimate =
            static_cast<double>(characters) / static_cast<double>(maxPreviewCharacters) * sampled;
        // A prefix without words still reports one word.
        stats.words = std::max<std::int64_t>(1, static_cast<std::int64_t>(estimate));
    }
    return stats;
}

} // namespace

TextStatistics TextStatistics::compute(std::string_view text, std::int64_t maxPreviewCharacters) {
    if (text.empty())
        return {0, 0, 0, false, maxPreviewCharacters};
    return countedWith(text, static_cast<std::int64_t>(unicode::graphemeCount(text)),
                       static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')),
                       maxPreviewCharacters);
}

void TextStatisticsCounter::add(std::string_view part) {
    if (part.empty())
        return;
    empty_ = false;
    characters_.add(part);
    lineFeeds_ += static_cast<std::int64_t>(std::count(part.begin(), part.end(), '\n'));
    if (scannedPastBound_)
        return;
    scanned_.append(part);
    // A negative bound would turn into a huge unsigned number, so it counts as 0.
    const auto bound = static_cast<std::size_t>(std::max<std::int64_t>(maxPreviewCharacters_, 0));
    // One character beyond the bound must have begun before storing stops, because a later part
    // could still extend the last one, for instance with a combining mark.
    scannedPastBound_ = unicode::graphemeCountUpTo(scanned_, bound + 1) > bound;
}

TextStatistics TextStatisticsCounter::finish() const {
    if (empty_)
        return {0, 0, 0, false, maxPreviewCharacters_};
    return countedWith(scanned_, static_cast<std::int64_t>(characters_.finish()), lineFeeds_,
                       maxPreviewCharacters_);
}

std::pair<std::string, bool> TextStatistics::previewSnippet(std::string_view text,
                                                            std::int64_t limit) {
    // A negative limit acts as 0.
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    const std::size_t cut = unicode::graphemePrefixLength(text, count);
    if (cut < text.size())
        return {unicode::sanitizeUtf8(text.substr(0, cut)), true};
    return {unicode::sanitizeUtf8(text), false};
}

} // namespace tandle
