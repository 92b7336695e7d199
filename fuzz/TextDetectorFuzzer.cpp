/*
 * Runs the text detectors and the statistics over arbitrary bytes, which need not be valid UTF-8,
 * and aborts when a result breaks a rule. Each call gets the same view, so one input exercises
 * them all. Some checks compare two functions with each other, such as the truncation flags of the
 * statistics and the preview.
 */
#include "FuzzCheck.h"

#include "core/support/Unicode.h"
#include "core/text/CodeSyntaxDetector.h"
#include "core/text/SmartDetector.h"
#include "core/text/TextStatistics.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

using namespace tandle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto color = SmartDetector::detectColor(text)) {
        // A '#' and six more characters.
        FUZZ_CHECK(color->hexString.size() == 7 && color->hexString[0] == '#');
        FUZZ_CHECK(color->alpha >= 0 && color->alpha <= 1);
        FUZZ_CHECK(color->red >= 0 && color->red <= 1);
    }
    if (const auto url = SmartDetector::detectURL(text)) {
        // The domain may be empty: a host of just "www." loses its "www.".
        FUZZ_CHECK(unicode::isValidUtf8(url->urlString) && unicode::isValidUtf8(url->domain));
        FUZZ_CHECK(unicode::toLower(url->domain) == url->domain);
    }
    const auto actions = SmartDetector::detectDirectActions(text);
    FUZZ_CHECK(actions.size() <= 4);
    FUZZ_CHECK(std::is_sorted(actions.begin(), actions.end(), [](const auto& a, const auto& b) {
        // The order openURL, runTerminal, revealInFinder, createNote.
        static constexpr int rank[] = {0, 1, 3, 2};
        // The variant's index is not the display order: index 2 ranks 3 and index 3 ranks 2, so
        // the alternative at index 3 must come before the one at index 2.
        return rank[a.index()] < rank[b.index()];
    }));
    for (const auto& action : actions)
        FUZZ_CHECK(unicode::isValidUtf8(title(action)));

    const auto syntax = CodeSyntaxDetector::detectSyntax(text);
    // Every syntax returned must survive the trip to its raw value and back.
    FUZZ_CHECK(detectedSyntaxFromRawValue(rawValue(syntax)) == syntax);
    const auto tokens = CodeSyntaxDetector::estimatedTokenCount(text);
    FUZZ_CHECK(size == 0 ? tokens == 0 : tokens >= 1);

    // Between 1 and 64, varying with the input: 130 bytes give 130 % 64 + 1 = 3.
    const int64_t bound = size % 64 + 1;
    const auto stats = TextStatistics::compute(text, bound);
    // A trailing newline opens one more line: "a\nb\n" counts 1 + 2 = 3. Empty text has none.
    FUZZ_CHECK(stats.lines == (size == 0 ? 0 : 1 + std::count(text.begin(), text.end(), '\n')));
    FUZZ_CHECK(stats.isTruncated == (stats.characters > bound));
    const auto [snippet, cut] = TextStatistics::previewSnippet(text, bound);
    FUZZ_CHECK(cut == stats.isTruncated && unicode::isValidUtf8(snippet));
    return 0;
}
