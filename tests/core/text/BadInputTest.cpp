/*
 * Runs the detectors, transforms and statistics over empty, invalid, deeply nested and very large
 * texts. The parameterised tests ask only that each call returns and that the text it gives is
 * valid UTF-8, whatever the input. The plain tests at the end pin exact results for invalid bytes
 * and for ten megabytes of text.
 */
#include "core/support/Unicode.h"
#include "core/text/CodeSyntaxDetector.h"
#include "core/text/SmartDetector.h"
#include "core/text/TextStatistics.h"
#include "core/text/TextTransform.h"

#include <gtest/gtest.h>

#include <string>

using namespace tandle;

namespace {

// A std::string holds NUL and invalid bytes; the name becomes part of the test's name.
struct BadInput {
    const char* name;
    std::string text;
};

// Every function takes any text and gives valid UTF-8; these are the texts most likely to hurt.
class AnyText : public ::testing::TestWithParam<BadInput> {};

void expectValid(const std::string& text) {
    EXPECT_TRUE(unicode::isValidUtf8(text));
}

TEST_P(AnyText, DetectorsGiveValidResults) {
    const std::string& text = GetParam().text;
    if (const auto color = SmartDetector::detectColor(text))
        expectValid(color->hexString);
    if (const auto url = SmartDetector::detectURL(text)) {
        expectValid(url->urlString);
        expectValid(url->domain);
    }
    for (const auto& action : SmartDetector::detectDirectActions(text))
        expectValid(title(action));
    const auto syntax = CodeSyntaxDetector::detectSyntax(text);
    // The raw value must read back as a known syntax, so no input may lead to a value without a
    // name.
    EXPECT_TRUE(detectedSyntaxFromRawValue(rawValue(syntax)));
    EXPECT_GE(CodeSyntaxDetector::estimatedTokenCount(text), 0);
    const auto stats = TextStatistics::compute(text, 100000);
    // A text with at least one line must have at least one character; the empty text may have none
    // of either.
    EXPECT_GE(stats.characters, stats.lines > 0 ? 1 : 0);
    expectValid(TextStatistics::previewSnippet(text, 100000).first);
}

TEST_P(AnyText, TransformsGiveValidResults) {
    const std::string& text = GetParam().text;
    expectValid(TextTransform::upperCase(text));
    expectValid(TextTransform::lowerCase(text));
    expectValid(TextTransform::titleCase(text));
    expectValid(TextTransform::camelCase(text));
    expectValid(TextTransform::kebabCase(text));
    expectValid(TextTransform::urlEncode(text));
    expectValid(TextTransform::urlDecode(text));
    expectValid(TextTransform::plainText(text));
    // No result is a fair answer for text that is not JSON; only a returned text is checked.
    if (const auto pretty = TextTransform::formatJSON(text))
        expectValid(*pretty);
    if (const auto compact = TextTransform::minifyJSON(text))
        expectValid(*compact);
}

// Built once and shared by a parameter case and the last test. Each line holds SQL, a colour, a
// link and a command name, so several detectors meet something they look for. Whole lines are
// added until the size is reached, so the text ends with a line feed, slightly above the limit.
const std::string tenMegabytes = [] {
    std::string text;
    const std::string line =
        "select a from b where #fff https://example.com/x $ git \u05E9 \U0001F600\n";
    while (text.size() < 10 * 1024 * 1024)
        text += line;
    return text;
}();

// The nested arrays and objects are balanced, 100,000 levels deep, so code that recurses once per
// level could exhaust the stack. The open brackets are never closed. The NUL case passes its
// length, 8, or it would end after the first letter.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnyText,
    ::testing::Values(
        BadInput{"empty", ""}, BadInput{"white_space_only", " \t\r\n\u00A0\u2028 "},
        BadInput{"invalid_bytes", "#fff\xFF rgb(1,2,3)\xC3 https://ex\x80.com {\"a\":\"\xFE\"}"},
        BadInput{"truncated_sequence", "git \xE2\x82"}, BadInput{"ten_megabytes", tenMegabytes},
        BadInput{"ten_megabytes_of_open_brackets", std::string(10 * 1024 * 1024, '[')},
        BadInput{"deeply_nested_json", std::string(100000, '[') + std::string(100000, ']')},
        BadInput{"deeply_nested_objects",
                 [] {
                     std::string text;
                     for (int i = 0; i < 100000; ++i)
                         text += "{\"a\":";
                     return text + "1" + std::string(100000, '}');
                 }()},
        BadInput{"many_percent_signs", std::string(100000, '%')},
        BadInput{"nul_bytes", std::string("a\0b\0#fff", 8)}),
    [](const auto& info) { return std::string(info.param.name); });

// This plain test can share the suite name because the parameterised ones are registered as
// Texts/AnyText.
TEST(AnyText, InvalidBytesReadAsReplacementCharacters) {
    EXPECT_EQ(TextTransform::upperCase("a\xFF"), "A\uFFFD");
    // The invalid byte first becomes U+FFFD, whose three UTF-8 bytes are then percent-encoded.
    EXPECT_EQ(TextTransform::urlEncode("\xFF"), "%EF%BF%BD");
    EXPECT_EQ(TextTransform::urlDecode("%41\xFF"), "A\uFFFD");
    EXPECT_EQ(SmartDetector::detectTerminalCommand("git \xFF"), "git \uFFFD");
    EXPECT_EQ(TextTransform::minifyJSON("[\"\xFF\"]"), "[\"\uFFFD\"]");
}

TEST(AnyText, HugeTextsKeepTheirOutcome) {
    EXPECT_FALSE(SmartDetector::detectColor(tenMegabytes));
    EXPECT_FALSE(SmartDetector::detectTerminalCommand(tenMegabytes));
    const auto url = SmartDetector::detectURL(tenMegabytes);
    ASSERT_TRUE(url);
    // The link is found although other words come before it on the line.
    EXPECT_EQ(url->domain, "example.com");
    EXPECT_EQ(CodeSyntaxDetector::detectSyntax(tenMegabytes), DetectedSyntax::sql);
    const auto stats = TextStatistics::compute(tenMegabytes, 100000);
    EXPECT_TRUE(stats.isTruncated);
    // The limit of 100,000 marks the statistics as truncated, yet lines are counted over the whole
    // text. The final line feed opens one more, empty line, hence the added 1.
    EXPECT_EQ(
        stats.lines,
        static_cast<std::int64_t>(std::count(tenMegabytes.begin(), tenMegabytes.end(), '\n')) + 1);
    // Brackets that never close are not JSON, so the answer is no result, even at this depth.
    EXPECT_EQ(TextTransform::formatJSON(std::string(10 * 1024 * 1024, '[')), std::nullopt);
}

} // namespace
