#include "core/text/TextTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tandle;

namespace {

struct RewriteCase {
    const char* name;
    std::string text;
    std::string expected;
};

std::string nameOf(const ::testing::TestParamInfo<RewriteCase>& info) {
    return info.param.name;
}

class CaseMapping : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(CaseMapping, UsesFullLocaleIndependentMappings) {
    const std::string& name = GetParam().name;
    const std::string& text = GetParam().text;
    std::string result;
    if (name.starts_with("upper"))
        result = TextTransform::upperCase(text);
    else if (name.starts_with("lower"))
        result = TextTransform::lowerCase(text);
    else
        result = TextTransform::titleCase(text);
    EXPECT_EQ(result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CaseMapping,
    ::testing::Values(
        RewriteCase{"upper_sharp_s", "stra\u00DFe", "STRASSE"},
        RewriteCase{"upper_dotless_i_not_turkish", "istanbul \u0131", "ISTANBUL I"},
        RewriteCase{"upper_greek_and_emoji", "\u03B1\u03B2 \U0001F600", "\u0391\u0392 \U0001F600"},
        RewriteCase{"lower_dotted_capital_i", "\u0130STANBUL", "i\u0307stanbul"},
        RewriteCase{"lower_final_sigma", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
        RewriteCase{"lower_hebrew_unchanged", "\u05E9\u05DC\u05D5\u05DD",
                    "\u05E9\u05DC\u05D5\u05DD"},
        RewriteCase{"lower_empty", "", ""},
        RewriteCase{"title_words", "hello wORLD", "Hello World"},
        RewriteCase{"title_tabs_and_line_breaks_separate", "a\tb\nc\r\nd", "A\tB\nC\r\nD"},
        RewriteCase{"title_white_space_kept", "  two  spaces ", "  Two  Spaces "},
        RewriteCase{"title_sharp_s_first", "\u00DFtrasse", "Sstrasse"},
        RewriteCase{"title_dotted_capital_i", "\u0130STANBUL", "\u0130stanbul"},
        RewriteCase{"title_digraph_dz", "\u01C6ungla", "\u01C5ungla"},
        RewriteCase{"title_hyphen_inside_word", "well-known", "Well-known"},
        RewriteCase{"title_leading_digit", "1ST place", "1st Place"},
        RewriteCase{"title_leading_quote", "'quoted'", "'Quoted'"},
        RewriteCase{"title_empty", "", ""}),
    nameOf);

struct WordsCase {
    const char* name;
    std::string text;
    std::vector<std::string> words;
};

class Words : public ::testing::TestWithParam<WordsCase> {};

TEST_P(Words, SplitsAtSeparatorsAndCaseChanges) {
    EXPECT_EQ(TextTransform::words(GetParam().text), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Words,
    ::testing::Values(
        WordsCase{"spaces", "hello world", {"hello", "world"}},
        WordsCase{"camel", "helloWorld", {"hello", "World"}},
        WordsCase{"acronym_then_word", "JSONParser", {"JSON", "Parser"}},
        WordsCase{"two_acronym_boundaries", "XMLDocumentNode", {"XML", "Document", "Node"}},
        WordsCase{"trailing_acronym", "getURL", {"get", "URL"}},
        WordsCase{"one_letter_before_capital", "ABc", {"ABc"}},
        WordsCase{"digit_inside", "version2Update", {"version2", "Update"}},
        WordsCase{"digit_is_not_lower", "a1B", {"a1B"}}, WordsCase{"dunder", "__init__", {"init"}},
        WordsCase{"punctuation_stays", "file.name here", {"file.name", "here"}},
        WordsCase{"all_separators", "_-\t \n", {}}, WordsCase{"empty", "", {}},
        WordsCase{"greek_camel", "\u03B1\u03B2\u0393\u03B4", {"\u03B1\u03B2", "\u0393\u03B4"}},
        WordsCase{
            "combining_mark_keeps_case", "caf\u00E9Cre\u0300me", {"caf\u00E9", "Cre\u0300me"}},
        WordsCase{"uncased_letters_are_not_lower",
                  "\u05E9\u05DC\u05D5\u05DDWorld\u05E9A",
                  {"\u05E9\u05DC\u05D5\u05DD", "World\u05E9A"}},
        WordsCase{"emoji_kept", "\U0001F600_smile", {"\U0001F600", "smile"}}),
    [](const auto& info) { return std::string(info.param.name); });

class IdentifierStyles : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(IdentifierStyles, JoinTheWords) {
    const std::string& name = GetParam().name;
    const auto result = name.starts_with("camel") ? TextTransform::camelCase(GetParam().text)
                                                  : TextTransform::kebabCase(GetParam().text);
    EXPECT_EQ(result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IdentifierStyles,
    ::testing::Values(
        RewriteCase{"camel_two_words", "hello world", "helloWorld"},
        RewriteCase{"camel_acronym_lowered", "XMLDocumentNode", "xmlDocumentNode"},
        RewriteCase{"camel_trailing_acronym", "getURL", "getUrl"},
        RewriteCase{"camel_mixed_separators", "snake_case-and kebab", "snakeCaseAndKebab"},
        RewriteCase{"camel_single_word_lowered", "HELLO", "hello"},
        RewriteCase{"camel_no_words", "___", ""},
        RewriteCase{"camel_turkish_capital", "\u0130stanbul city", "i\u0307stanbulCity"},
        RewriteCase{"camel_sharp_s_word", "gro\u00DFe stra\u00DFe", "gro\u00DFeStra\u00DFe"},
        RewriteCase{"kebab_camel", "helloWorld", "hello-world"},
        RewriteCase{"kebab_acronym", "JSONParser", "json-parser"},
        RewriteCase{"kebab_already", "Already-kebab-case", "already-kebab-case"},
        RewriteCase{"kebab_double_space", "a  b", "a-b"}, RewriteCase{"kebab_no_words", " - ", ""}),
    nameOf);

class UrlEncoding : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(UrlEncoding, EncodesQueryValuesAndDecodesStrictly) {
    const std::string& name = GetParam().name;
    const auto result = name.starts_with("encode") ? TextTransform::urlEncode(GetParam().text)
                                                   : TextTransform::urlDecode(GetParam().text);
    EXPECT_EQ(result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UrlEncoding,
    ::testing::Values(
        RewriteCase{"encode_reserved", "a b&c=d/e?f#g+h", "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh"},
        RewriteCase{"encode_non_ascii", "\u00E9", "%C3%A9"},
        RewriteCase{"encode_percent", "50%", "50%25"},
        RewriteCase{"encode_unreserved_kept", "a-b_c.d~e!f", "a-b_c.d~e!f"},
        RewriteCase{"encode_sub_delimiters_kept", "$'()*,;:@", "$'()*,;:@"},
        RewriteCase{"encode_other_ascii", "\"<>[]\\^`{|}", "%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D"},
        RewriteCase{"encode_emoji", "\U0001F600", "%F0%9F%98%80"},
        RewriteCase{"encode_empty", "", ""}, RewriteCase{"decode_space", "a%20b", "a b"},
        RewriteCase{"decode_plus_kept", "a+b", "a+b"},
        RewriteCase{"decode_lower_case_hex", "%c3%a9", "\u00E9"},
        RewriteCase{"decode_upper_case_hex", "%C3%A9", "\u00E9"},
        RewriteCase{"decode_trailing_percent_unchanged", "100%", "100%"},
        RewriteCase{"decode_bad_digits_unchanged", "%ZZ", "%ZZ"},
        RewriteCase{"decode_one_digit_unchanged", "a%2", "a%2"},
        RewriteCase{"decode_one_bad_escape_spoils_all", "a%20b%G1", "a%20b%G1"},
        RewriteCase{"decode_invalid_utf8_unchanged", "%C3%28", "%C3%28"},
        RewriteCase{"decode_lone_continuation_unchanged", "%80", "%80"},
        RewriteCase{"decode_hebrew", "%D7%A9", "\u05E9"}),
    nameOf);

TEST(UrlEncoding, DecodeUndoesEncode) {
    const std::string text = "q=\u05E9\u05DC\u05D5\u05DD & caf\u00E9 / 100% \U0001F600";
    EXPECT_EQ(TextTransform::urlDecode(TextTransform::urlEncode(text)), text);
}

class PlainText : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(PlainText, NormalisesLinesAndTrimsBlanks) {
    EXPECT_EQ(TextTransform::plainText(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlainText,
    ::testing::Values(RewriteCase{"mixed_breaks_and_blanks",
                                  "  line one  \r\n\r\n\tline two\t\n   \n",
                                  "line one\n\nline two"},
                      RewriteCase{"inner_blank_lines_kept", "a\n\n\n\nb", "a\n\n\n\nb"},
                      RewriteCase{"blanks_and_breaks_only", " \t\r\n \u00A0\n\r", ""},
                      RewriteCase{"lone_carriage_return", "one\rtwo", "one\ntwo"},
                      RewriteCase{"no_break_and_ideographic_spaces", "\u00A0\u3000x\u2003", "x"},
                      RewriteCase{"other_white_space_not_trimmed", "\vx\f", "\vx\f"},
                      RewriteCase{"arabic_lines", " \u0645\u0631\u062D\u0628\u0627 \n\n",
                                  "\u0645\u0631\u062D\u0628\u0627"},
                      RewriteCase{"empty", "", ""}),
    nameOf);

} // namespace
