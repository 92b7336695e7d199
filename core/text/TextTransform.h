#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One-step rewrites of an edited text. Pure functions, safe on any thread; invalid UTF-8 bytes
// read as U+FFFD, and every result is valid UTF-8.
namespace tandle::TextTransform {

// Full Unicode case mappings, independent of the locale ("ß" upper-cases to "SS").
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);
// Each run of non-white-space characters starts with its first letter in title case and goes
// on in lower case; the white space between words stays as it is.
std::string titleCase(std::string_view text);

// Words for the identifier styles: split at "_", "-" and white space, and where upper case
// starts after lower case or ends an upper-case run ("XMLDocument" gives XML, Document).
std::vector<std::string> words(std::string_view text);
// "snake_case-and kebab" gives "snakeCaseAndKebab"; no words give "".
std::string camelCase(std::string_view text);
// "helloWorld" gives "hello-world"; no words give "".
std::string kebabCase(std::string_view text);

// Percent-encodes the text as one value of a URL query.
std::string urlEncode(std::string_view text);
// Decodes every percent-escape; the text unchanged on a malformed escape or invalid UTF-8.
std::string urlDecode(std::string_view text);

// The JSON object or array re-written with sorted keys, indented by two spaces. None when the
// text is not a JSON object or array, or nests deeper than 512 levels.
std::optional<std::string> formatJSON(std::string_view text);
// The same, with no white space outside strings.
std::optional<std::string> minifyJSON(std::string_view text);

// Line breaks normalised to line feeds, each line trimmed of blanks, blank lines removed at
// both ends (inner ones kept); never ends with a line feed.
std::string plainText(std::string_view text);

} // namespace tandle::TextTransform
