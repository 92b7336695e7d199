/*
 * Compares the output of formatJSON and minifyJSON with exact expected strings. Both parse the
 * text and write it again from the parsed values, so key order, number spelling and escapes come
 * out in one canonical form whatever the input used. A text that is not accepted gives an empty
 * optional from both. The plain tests add number rewriting, the round trip between the two forms
 * and the nesting limit.
 */
#include "core/text/TextTransform.h"

#include <gtest/gtest.h>

#include <string>

using namespace tandle;

namespace {

// One input with its two expected outputs; an empty optional means that the rewrite must refuse
// the text.
struct JsonCase {
    const char* name;
    std::string text;
    std::optional<std::string> pretty;
    std::optional<std::string> compact;
};

class JsonRewrite : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonRewrite, WritesTheExactCanonicalForm) {
    EXPECT_EQ(TextTransform::formatJSON(GetParam().text), GetParam().pretty);
    EXPECT_EQ(TextTransform::minifyJSON(GetParam().text), GetParam().compact);
}

// Stands for a refused text, which differs from a present but empty string.
const std::optional<std::string> none;

INSTANTIATE_TEST_SUITE_P(
    Documents, JsonRewrite,
    ::testing::Values(JsonCase{"keys_sorted", R"({"b":1,"a":2})", "{\n  \"a\" : 2,\n  \"b\" : 1\n}",
                               R"({"a":2,"b":1})"},
                      JsonCase{"nested_indent",
                               "{\"list\": [1, {\"z\": null, \"y\": true}], \"e\": {}, \"f\": []}",
                               "{\n"
                               "  \"e\" : {},\n"
                               "  \"f\" : [],\n"
                               "  \"list\" : [\n"
                               "    1,\n"
                               "    {\n"
                               "      \"y\" : true,\n"
                               "      \"z\" : null\n"
                               "    }\n"
                               "  ]\n"
                               "}",
                               R"({"e":{},"f":[],"list":[1,{"y":true,"z":null}]})"},
                      JsonCase{"empty_array", "[]", "[]", "[]"},
                      JsonCase{"empty_object_with_white_space_around", " \r\n\t{ } \n", "{}", "{}"},
                      JsonCase{
                          "slash_escaped_non_ascii_kept",
                          R"(["a/b", "\u00e9\u05e9 😀", "tab\there", "\u0001"])",
                          "[\n  \"a\\/b\",\n  \"\u00E9\u05E9 \U0001F600\",\n  \"tab\\there\",\n  "
                          "\"\\u0001\"\n]",
                          "[\"a\\/b\",\"\u00E9\u05E9 \U0001F600\",\"tab\\there\",\"\\u0001\"]"},
                      JsonCase{"keys_sorted_by_code_point", R"({"é":1,"z":2,"Z":3})",
                               "{\n  \"Z\" : 3,\n  \"z\" : 2,\n  \"\u00E9\" : 1\n}",
                               "{\"Z\":3,\"z\":2,\"\u00E9\":1}"},
                      JsonCase{"bare_string", "\"text\"", none, none},
                      JsonCase{"bare_number", "42", none, none},
                      JsonCase{"unquoted_key", "{a: 1}", none, none},
                      JsonCase{"trailing_comma", "{\"a\": 1,}", none, none},
                      JsonCase{"comment", "[1 /* one */]", none, none},
                      JsonCase{"two_documents", "[1] [2]", none, none},
                      JsonCase{"no_break_space_around", "\u00A0[1]", none, none},
                      JsonCase{"empty", "", none, none}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonRewrite, WritesNumbersFromTheirParsedValues) {
    // The original spelling is lost: 1.50 becomes 1.5, 1e2 becomes 100 and both forms of minus
    // zero become 0. The value 18446744073709551615 is the largest unsigned 64-bit integer and
    // must keep all its digits, which a double could not hold.
    EXPECT_EQ(TextTransform::minifyJSON(
                  "[1.50, 1e2, -0.25, 10, -7, 2.5E-3, 18446744073709551615, -0.0, -0, 1e300]"),
              "[1.5,100,-0.25,10,-7,0.0025,18446744073709551615,0,0,1e+300]");
    // Too large for a double: the document is not accepted.
    EXPECT_EQ(TextTransform::minifyJSON("[1E400]"), std::nullopt);
}

TEST(JsonRewrite, MinifyingThePrettyFormGivesTheSameText) {
    const std::string input = "{\"k\": [1, 2, {\"b\": \"x\", \"a\": [\"\u05E9\"]}], \"j\": false}";
    const auto pretty = TextTransform::formatJSON(input);
    // Both checks below dereference pretty, which is undefined for an empty optional.
    ASSERT_TRUE(pretty);
    EXPECT_EQ(TextTransform::minifyJSON(*pretty), TextTransform::minifyJSON(input));
    // Formatting is a fixed point: text that is already pretty comes back unchanged.
    EXPECT_EQ(TextTransform::formatJSON(*pretty), pretty);
}

TEST(JsonRewrite, RejectsNestingBeyond512Levels) {
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    // Nested empty arrays hold no white space, so the minified text equals the input. That lets
    // one helper supply both sides of the comparison.
    EXPECT_EQ(TextTransform::minifyJSON(nested(512)), nested(512));
    EXPECT_EQ(TextTransform::minifyJSON(nested(513)), std::nullopt);
    // Unbounded recursion could exhaust the stack at this depth; the limit has to end the parse
    // with an ordinary refusal.
    EXPECT_EQ(TextTransform::formatJSON(nested(100000)), std::nullopt);
    // Brackets inside strings do not count as nesting.
    const std::string inString = "[\"" + std::string(1000, '[') + "\"]";
    EXPECT_EQ(TextTransform::minifyJSON(inString), inString);
}

} // namespace
