/*
 * Implements the URL, JSON and plain-text transforms. Each one first repairs invalid UTF-8 and
 * then works on that copy. The JSON pair parses and rewrites the document and gives none on bad
 * input, while the URL and plain-text transforms always return a string.
 */
#include "core/text/TextTransform.h"

#include "core/support/Unicode.h"
#include "core/text/PercentEncoding.h"
#include "core/text/StrictJson.h"
#include "core/text/TextScan.h"

namespace tandle::TextTransform {

namespace {

std::optional<std::string> rewriteJson(std::string_view text, strictjson::Style style) {
    const auto document = strictjson::parseDocument(unicode::sanitizeUtf8(text));
    if (!document)
        return std::nullopt;
    return strictjson::write(*document, style);
}

} // namespace

std::string urlEncode(std::string_view text) {
    return percentEncodeQueryValue(unicode::sanitizeUtf8(text));
}

// Decoding is all or nothing: with one malformed escape the whole text comes back undecoded, so
// "a%20b%" stays "a%20b%".
std::string urlDecode(std::string_view text) {
    std::string valid = unicode::sanitizeUtf8(text);
    auto decoded = percentDecode(valid);
    return decoded ? std::move(*decoded) : std::move(valid);
}

std::optional<std::string> formatJSON(std::string_view text) {
    return rewriteJson(text, strictjson::Style::pretty);
}

std::optional<std::string> minifyJSON(std::string_view text) {
    return rewriteJson(text, strictjson::Style::compact);
}

// Trims every line, drops blank lines at both ends and joins the rest with "\n". Blank lines in
// between keep their number: "a\n\n\nb" has two pending at "b", so three line feeds are written.
std::string plainText(std::string_view input) {
    const std::string text = unicode::sanitizeUtf8(input);
    std::string out;
    std::size_t pendingBlankLines = 0;
    bool seenContent = false;
    auto addLine = [&](std::string_view line) {
        const std::string_view trimmed = textscan::trimBlanks(line);
        if (trimmed.empty()) {
            ++pendingBlankLines;
            return;
        }
        // Blank lines count only between two lines with content.
        if (seenContent)
            out.append(pendingBlankLines + 1, '\n');
        out += trimmed;
        // Reset even for the first line with content, or leading blank lines would reappear before
        // the second one.
        pendingBlankLines = 0;
        seenContent = true;
    };
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        addLine(std::string_view(text).substr(lineStart, i - lineStart));
        // CR LF is one line break; without the skip it would add a blank line after each line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
    }
    addLine(std::string_view(text).substr(lineStart));
    return out;
}

} // namespace tandle::TextTransform
