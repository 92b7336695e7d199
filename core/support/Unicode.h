#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text helpers on UTF-8 strings, backed by ICU. "Characters" here are what the user sees:
// extended grapheme clusters. Invalid UTF-8 bytes count as one U+FFFD each.
namespace tandle::unicode {

// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string sanitizeUtf8(std::string_view text);
bool isValidUtf8(std::string_view text);

std::size_t graphemeCount(std::string_view text);
// Counts at most `limit` clusters, so a long text costs only as much as the limit.
std::size_t graphemeCountUpTo(std::string_view text, std::size_t limit);
// Byte length of the first `count` clusters (the whole text when it has fewer).
std::size_t graphemePrefixLength(std::string_view text, std::size_t count);
std::string graphemePrefix(std::string_view text, std::size_t count);

// The length of `text` without an unfinished UTF-8 sequence at its end (a text cut anywhere).
std::size_t finishedLength(std::string_view text);

// Counts the characters of a text handed over in parts that may end anywhere, inside a
// character or a code point too: finish() gives graphemeCount of the parts joined. Holds only
// the last character met so far.
class GraphemeCounter {
public:
    void add(std::string_view part);
    std::size_t finish() const;

private:
    std::string last_; // the last character so far, maybe unfinished
    std::size_t count_ = 0;
};

// Number of Unicode code points, as SQLite's length() and substr() count them.
std::size_t codePointCount(std::string_view text);

// Unicode full case mapping, independent of the user's locale ("ß" upper-cases to "SS").
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
// Unicode simple case folding, the same in every locale: one code point for one ("ß" stays,
// "Σ" and final "ς" both give "σ", "İ" keeps its dot). Searches compare folded texts.
std::string foldCase(std::string_view text);
// Appends the folded text to `out`, which keeps its capacity between calls.
void appendFolded(std::string& out, std::string_view text);

// The Unicode White_Space property (includes line breaks such as U+2028 and U+0085).
bool isWhiteSpace(char32_t c);
// Removes White_Space characters from both ends.
std::string trimWhiteSpace(std::string_view text);
// Whether the text holds only White_Space characters (trimWhiteSpace would leave nothing); reads
// no further than its first other character.
bool isBlank(std::string_view text);

// Decodes one code point at `offset`, advancing it; invalid bytes give U+FFFD.
char32_t nextCodePoint(std::string_view text, std::size_t& offset);
void appendUtf8(std::string& out, char32_t c);

} // namespace tandle::unicode
