/*
 * Counts words by walking the boundaries of an ICU word iterator over UTF-8 that is read in place.
 * The iterator is kept per thread and bound to the text only for the length of one call.
 */
#include "core/text/WordCount.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace tandle {

namespace {

// Break iterators are costly to build and not thread-safe: one per thread.
icu::BreakIterator* wordIterator() {
    // If creation fails, the null is kept for the life of the thread and wordCount gives 0.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return iterator.get();
}

} // namespace

std::size_t wordCount(std::string_view utf8) {
    auto* it = wordIterator();
    if (!it || utf8.empty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    std::size_t words = 0;
    if (U_SUCCESS(status)) {
        it->setText(text, status);
        if (U_SUCCESS(status)) {
            it->first();
            while (it->next() != icu::BreakIterator::DONE) {
                // The status describes the segment that ends at this boundary: "Hello, world" has
                // four segments, but the comma and the space stay below the limit, so two count.
                if (it->getRuleStatus() >= UBRK_WORD_NONE_LIMIT)
                    ++words;
            }
        }
    }
    // Detach the iterator from the text before closing it.
    icu::UnicodeString none;
    it->setText(none);
    utext_close(text);
    return words;
}

} // namespace tandle
