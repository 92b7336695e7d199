#pragma once

#include "core/support/Unicode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tandle {

// Lines, words and user-perceived characters of a text. Words are counted over at most
// `maxPreviewCharacters` characters and extrapolated beyond, so a huge clipping stays cheap.
struct TextStatistics {
    std::int64_t lines = 0; // 0 when empty, else 1 + the number of line feeds
    std::int64_t words = 0;
    std::int64_t characters = 0;
    bool isTruncated = false; // more characters than maxPreviewCharacters
    std::int64_t maxPreviewCharacters = 0;

    friend bool operator==(const TextStatistics&, const TextStatistics&) = default;

    // A bound of 0 or less with a non-empty text scans nothing and counts no words.
    static TextStatistics compute(std::string_view text, std::int64_t maxPreviewCharacters);

    // The first `limit` characters and true when the text is longer; else the text and false.
    static std::pair<std::string, bool> previewSnippet(std::string_view text, std::int64_t limit);
};

// TextStatistics::compute of a text handed over in parts (each may end anywhere), so that a huge
// text is counted without being held whole: only its first maxPreviewCharacters characters,
// where words are counted, are kept.
class TextStatisticsCounter {
public:
    explicit TextStatisticsCounter(std::int64_t maxPreviewCharacters)
        : maxPreviewCharacters_(maxPreviewCharacters) {}
    void add(std::string_view part);
    TextStatistics finish() const;

private:
    std::int64_t maxPreviewCharacters_;
    unicode::GraphemeCounter characters_;
    std::int64_t lineFeeds_ = 0;
    bool empty_ = true;
    std::string scanned_; // the text's beginning, until it holds more than the bound
    bool scannedPastBound_ = false;
};

} // namespace tandle
