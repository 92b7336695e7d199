/*
 * Measures, cuts, cleans and re-cases UTF-8 text, partly through ICU and partly with plain byte
 * loops. The cluster functions share forEachBoundary, which hands byte offsets to a callback that
 * can stop the walk, while the code point functions step with nextCodePoint. toLower and toUpper
 * convert the whole text to UTF-16 and back, whereas folding goes code point by code point. The
 * break iterator is kept per thread and reused by every walk; GraphemeCounter carries its own
 * state from one part to the next.
 */
#include "core/support/Unicode.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace tandle::unicode {

namespace {

// Break iterators are costly to build and not thread-safe: one clone per thread.
icu::BreakIterator* characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return iterator.get();
}

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Walks cluster boundaries over the UTF-8 bytes without converting the text. Calls `onBoundary`
// with each boundary's byte offset until it returns false.
template <typename F> void forEachBoundary(std::string_view text, F onBoundary) {
    if (text.empty())
        return;
    // No ASCII character extends another, and CR LF is the one pair that stays together: an
    // ASCII text needs no break iterator, so ICU's rules are loaded only for other texts.
    if (isAscii(text)) {
        // The offsets reported are cluster ends, so 0 is never among them: "a\r\nb" gives 1, 3 and
        // 4.
        for (std::size_t i = 0; i < text.size();) {
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            if (!onBoundary(i))
                return;
        }
        return;
    }
    // Every walk on this thread uses this same iterator, so onBoundary must not start another walk
    // over non-ASCII text.
    auto* it = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    // utext_close accepts the null that a failed open leaves behind.
    if (!it || U_FAILURE(status)) {
        utext_close(ut);
        return;
    }
    it->setText(ut, status);
    if (U_SUCCESS(status)) {
        it->first();
        // Over a UTF-8 UText the iterator's positions are byte offsets. first() stands at 0, so
        // next() begins with the end of the first cluster.
        for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) {
            if (!onBoundary(static_cast<std::size_t>(b)))
                break;
        }
    }
    // Detach the iterator from the text before closing it.
    static const char16_t empty[] = u"";
    icu::UnicodeString none(empty);
    it->setText(none);
    utext_close(ut);
}

} // namespace

char32_t nextCodePoint(std::string_view text, std::size_t& offset) {
    UChar32 c = 0;
    int32_t i = static_cast<int32_t>(offset);
    const auto length = static_cast<int32_t>(text.size());
    // U8_NEXT moves i past at least one byte even on ill-formed input, where it gives a negative
    // c, so loops built on this function come to an end. The offset must be below the text's size
    // on entry.
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
    offset = static_cast<std::size_t>(i);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

void appendUtf8(std::string& out, char32_t c) {
    uint8_t buffer[4];
    int32_t n = 0;
    UBool error = false;
    // Surrogates and values above 0x10FFFF have no UTF-8 form and set error; U+FFFD is then
    // appended in their place.
    U8_APPEND(buffer, n, 4, static_cast<UChar32>(c), error);
    if (error) {
        out += "\xEF\xBF\xBD";
        return;
    }
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Tests the raw negative result instead of calling nextCodePoint, whose U+FFFD could
        // equally be a genuine one in the text.
        UChar32 c = 0;
        int32_t j = static_cast<int32_t>(i);
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), j, static_cast<int32_t>(text.size()),
                c);
        if (c < 0)
            return false;
        i = static_cast<std::size_t>(j);
    }
    return true;
}

std::string sanitizeUtf8(std::string_view text) {
    if (isValidUtf8(text))
        return std::string(text);
    std::string out;
    // Only a first guess: a bad byte becomes three bytes, so "a\xFF" grows from 2 bytes to 4.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
        appendUtf8(out, nextCodePoint(text, i));
    return out;
}

std::size_t graphemeCount(std::string_view text) {
    std::size_t n = 0;
    forEachBoundary(text, [&](std::size_t) {
        ++n;
        return true;
    });
    return n;
}

std::size_t graphemeCountUpTo(std::string_view text, std::size_t limit) {
    std::size_t n = 0;
    // The callback counts before it compares, so without this a limit of 0 would still count one
    // cluster.
    if (limit == 0)
        return 0;
    forEachBoundary(text, [&](std::size_t) { return ++n < limit; });
    return n;
}

std::size_t graphemePrefixLength(std::string_view text, std::size_t count) {
    if (count == 0)
        return 0;
    // end starts at the full size and stays there when the text has fewer than count clusters.
    std::size_t n = 0, end = text.size();
    forEachBoundary(text, [&](std::size_t boundary) {
        if (++n == count) {
            end = boundary;
            return false;
        }
        return true;
    });
    return end;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    return std::string(text.substr(0, graphemePrefixLength(text, count)));
}

// Steps back over at most three continuation bytes and compares the length announced by the byte
// before them with the bytes present. In "a\xE2\x82" the lead E2 announces 3 but only 2 are there,
// so the result is 1. Stray continuation bytes with no lead before them leave the length
// unchanged.
std::size_t finishedLength(std::string_view text) {
    std::size_t start = text.size();
    std::size_t continuations = 0;
    while (start > 0 && continuations < 3 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++continuations;
    }
    if (start == 0)
        return text.size();
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > continuations + 1 ? start - 1 : text.size();
}

void GraphemeCounter::add(std::string_view part) {
    last_.append(part);
    // Boundaries depend on what comes before them only within one character: counting again
    // from the start of the last character gives what counting the whole text would.
    const std::string_view finished(last_.data(), finishedLength(last_));
    std::size_t clusters = 0, start = 0, end = 0;
    forEachBoundary(finished, [&](std::size_t boundary) {
        ++clusters;
        start = end;
        end = boundary;
        return true;
    });
    // The last cluster stays in last_ because the next part may extend it: after "ab", count_ is 1
    // and last_ is "b". Only the front is erased, so unfinished bytes at the end wait there for
    // the rest.
    if (clusters > 1) {
        count_ += clusters - 1;
        last_.erase(0, start);
    }
}

std::size_t GraphemeCounter::finish() const {
    return count_ + graphemeCount(last_);
}

std::size_t codePointCount(std::string_view text) {
    std::size_t n = 0, i = 0;
    while (i < text.size()) {
        nextCodePoint(text, i);
        ++n;
    }
    return n;
}

namespace {

// Ill-formed bytes become U+FFFD here, so they do not survive the trip through UTF-16.
icu::UnicodeString toIcu(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string fromIcu(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

} // namespace

// Maps the whole string at once because lower-casing can depend on neighbours: a capital sigma
// ending a word becomes "ς", elsewhere "σ".
std::string toLower(std::string_view text) {
    auto s = toIcu(text);
    s.toLower(icu::Locale::getRoot());
    return fromIcu(s);
}

void appendFolded(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto byte = static_cast<unsigned char>(text[offset]);
        if (byte < 0x80) { // most texts are mostly ASCII: no decoding for those bytes
            out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte));
            ++offset;
            continue;
        }
        const char32_t c = nextCodePoint(text, offset);
        appendUtf8(out,
                   static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)));
    }
}

std::string foldCase(std::string_view text) {
    std::string out;
    appendFolded(out, text);
    return out;
}

std::string toUpper(std::string_view text) {
    auto s = toIcu(text);
    s.toUpper(icu::Locale::getRoot());
    return fromIcu(s);
}

bool isWhiteSpace(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::string trimWhiteSpace(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        if (!isWhiteSpace(nextCodePoint(text, next)))
            break;
        start = next;
    }
    // Scans forward and moves end only past characters that are not white space, so inner spaces
    // survive: " a b " gives start 1, end 4 and "a b". If all is white space, end stays equal to
    // start and the result is empty.
    std::size_t end = start, i = start;
    while (i < text.size()) {
        char32_t c = nextCodePoint(text, i);
        if (!isWhiteSpace(c))
            end = i;
    }
    return std::string(text.substr(start, end - start));
}

bool isBlank(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (!isWhiteSpace(nextCodePoint(text, i)))
            return false;
    return true;
}

} // namespace tandle::unicode
