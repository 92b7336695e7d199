/*
 * Compares the text rewrites with exact expected strings: letter case, identifier styles, URL
 * escapes and plain-text clean-up. One parameterised fixture serves them all, because each row
 * carries the function to call along with its input and output. Splitting into words returns a
 * list and so has its own table, and the identifier styles follow the same splits. The inputs go
 * well beyond ASCII, since a rewrite may change the length of a text or depend on neighbouring
 * letters.
 */
#include "core/text/TextTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tandle;

namespace {

struct RewriteCase {
    const char* name;
    // A plain function pointer, so a row can name any static rewrite with this signature. A new
    // rewrite needs only rows and no new fixture.
    std::string (*transform)(std::string_view);
    std::string text;
    std::string expected;
};

class Rewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, GivesTheExactText) {
    EXPECT_EQ(GetParam().transform(GetParam().text), GetParam().expected);
}

// Shared by the instantiations of Rewrite. The rewrite's name at the start of a row name keeps
// rows apart, as with "upper_sharp_s" and "title_sharp_s_first".
std::string rewriteCaseName(const ::testing::TestParamInfo<RewriteCase>& info) {
    return info.param.name;
}

// Case mapping follows Unicode rules without a locale, so "i" becomes a plain "I" even in Turkish
// words. The length may change: "ß" becomes "SS", and "İ" in lower case becomes "i" with a
// combining dot. A sigma at the end of a word takes its final form. For titles white space alone
// separates words, hence "Well-known". A leading quote is passed over to reach the first letter,
// but a leading digit is not, so "1ST" becomes "1st".
INSTANTIATE_TEST_SUITE_P(
    CaseMapping, Rewrite,
    ::testing::Values(
        RewriteCase{"upper_sharp_s", TextTransform::upperCase, "stra\u00DFe", "STRASSE"},
        RewriteCase{"upper_dotless_i_not_turkish", TextTransform::upperCase, "istanbul \u0131",
                    "ISTANBUL I"},
        RewriteCase{"upper_greek_and_emoji", TextTransform::upperCase, "\u03B1\u03B2 \U0001F600",
                    "\u0391\u0392 \U0001F600"},
        RewriteCase{"lower_dotted_capital_i", TextTransform::lowerCase, "\u0130STANBUL",
                    "i\u0307stanbul"},
        RewriteCase{"lower_final_sigma", TextTransform::lowerCase, "\u039F\u0394\u039F\u03A3",
                    "\u03BF\u03B4\u03BF\u03C2"},
        RewriteCase{"lower_hebrew_unchanged", TextTransform::lowerCase, "\u05E9\u05DC\u05D5\u05DD",
                    "\u05E9\u05DC\u05D5\u05DD"},
        RewriteCase{"lower_empty", TextTransform::lowerCase, "", ""},
        RewriteCase{"title_words", TextTransform::titleCase, "hello wORLD", "Hello World"},
        RewriteCase{"title_tabs_and_line_breaks_separate", TextTransform::titleCase, "a\tb\nc\r\nd",
                    "A\tB\nC\r\nD"},
        RewriteCase{"title_white_space_kept", TextTransform::titleCase, "  two  spaces ",
                    "  Two  Spaces "},
        RewriteCase{"title_sharp_s_first", TextTransform::titleCase, "\u00DFtrasse", "Sstrasse"},
        RewriteCase{"title_dotted_capital_i", TextTransform::titleCase, "\u0130STANBUL",
                    "\u0130stanbul"},
        RewriteCase{"title_digraph_dz", TextTransform::titleCase, "\u01C6ungla", "\u01C5ungla"},
        RewriteCase{"title_hyphen_inside_word", TextTransform::titleCase, "well-known",
                    "Well-known"},
        RewriteCase{"title_leading_digit", TextTransform::titleCase, "1ST place", "1st Place"},
        RewriteCase{"title_leading_quote", TextTransform::titleCase, "'quoted'", "'Quoted'"},
        RewriteCase{"title_empty", TextTransform::titleCase, "", ""}),
    rewriteCaseName);

// The words must come back in text order with their capitals unchanged.
struct WordsCase {
    const char* name;
    std::string text;
    std::vector<std::string> words;
};

class Words : public ::testing::TestWithParam<WordsCase> {};

TEST_P(Words, SplitsAtSeparatorsAndCaseChanges) {
    EXPECT_EQ(TextTransform::words(GetParam().text), GetParam().words);
}

// A capital after a lower-case letter starts a word, and so does the last capital of a run when a
// lower-case letter follows it: "JSONParser" gives "JSON" and "Parser". A single letter before
// that capital is not enough, so "ABc" stays whole. Digits and Hebrew letters are not lower case:
// "a1B" is not split, while "version2Update" is, because a "p" follows the "U". Runs of separators
// produce no empty words, and a full stop is not a separator.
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

// camelCase puts the first word in lower case and capitalises only the first letter of the later
// ones, so acronyms lose their capitals: "getURL" splits into "get" and "URL" and becomes
// "getUrl". kebabCase joins the lower-cased words with single hyphens, however many separators
// stood between them. A text without words gives an empty string in both styles.
INSTANTIATE_TEST_SUITE_P(
    IdentifierStyles, Rewrite,
    ::testing::Values(
        RewriteCase{"camel_two_words", TextTransform::camelCase, "hello world", "helloWorld"},
        RewriteCase{"camel_acronym_lowered", TextTransform::camelCase, "XMLDocumentNode",
                    "xmlDocumentNode"},
        RewriteCase{"camel_trailing_acronym", TextTransform::camelCase, "getURL", "getUrl"},
        RewriteCase{"camel_mixed_separators", TextTransform::camelCase, "snake_case-and kebab",
                    "snakeCaseAndKebab"},
        RewriteCase{"camel_single_word_lowered", TextTransform::camelCase, "HELLO", "hello"},
        RewriteCase{"camel_no_words", TextTransform::camelCase, "___", ""},
        RewriteCase{"camel_turkish_capital", TextTransform::camelCase, "\u0130stanbul city",
                    "i\u0307stanbulCity"},
        RewriteCase{"camel_sharp_s_word", TextTransform::camelCase, "gro\u00DFe stra\u00DFe",
                    "gro\u00DFeStra\u00DFe"},
        RewriteCase{"kebab_camel", TextTransform::kebabCase, "helloWorld", "hello-world"},
        RewriteCase{"kebab_acronym", TextTransform::kebabCase, "JSONParser", "json-parser"},
        RewriteCase{"kebab_already", TextTransform::kebabCase, "Already-kebab-case",
                    "already-kebab-case"},
        RewriteCase{"kebab_double_space", TextTransform::kebabCase, "a  b", "a-b"},
        RewriteCase{"kebab_no_words", TextTransform::kebabCase, " - ", ""}),
    rewriteCaseName);

// Encoding works on UTF-8 bytes, so "é" becomes "%C3%A9" with capital hex digits, while decoding
// takes either case. A space becomes "%20" and never "+"; a "+" is itself escaped and is left
// alone by decoding. Decoding is all or nothing: in "a%20b%G1" the second escape is malformed, so
// even the valid "%20" stays as it is. The same holds when the decoded bytes are not valid UTF-8,
// as with "%C3%28".
INSTANTIATE_TEST_SUITE_P(
    UrlEncoding, Rewrite,
    ::testing::Values(
        RewriteCase{"encode_reserved", TextTransform::urlEncode, "a b&c=d/e?f#g+h",
                    "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh"},
        RewriteCase{"encode_non_ascii", TextTransform::urlEncode, "\u00E9", "%C3%A9"},
        RewriteCase{"encode_percent", TextTransform::urlEncode, "50%", "50%25"},
        RewriteCase{"encode_unreserved_kept", TextTransform::urlEncode, "a-b_c.d~e!f",
                    "a-b_c.d~e!f"},
        RewriteCase{"encode_sub_delimiters_kept", TextTransform::urlEncode, "$'()*,;:@",
                    "$'()*,;:@"},
        RewriteCase{"encode_other_ascii", TextTransform::urlEncode, "\"<>[]\\^`{|}",
                    "%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D"},
        RewriteCase{"encode_emoji", TextTransform::urlEncode, "\U0001F600", "%F0%9F%98%80"},
        RewriteCase{"encode_empty", TextTransform::urlEncode, "", ""},
        RewriteCase{"decode_space", TextTransform::urlDecode, "a%20b", "a b"},
        RewriteCase{"decode_plus_kept", TextTransform::urlDecode, "a+b", "a+b"},
        RewriteCase{"decode_lower_case_hex", TextTransform::urlDecode, "%c3%a9", "\u00E9"},
        RewriteCase{"decode_upper_case_hex", TextTransform::urlDecode, "%C3%A9", "\u00E9"},
        RewriteCase{"decode_trailing_percent_unchanged", TextTransform::urlDecode, "100%", "100%"},
        RewriteCase{"decode_bad_digits_unchanged", TextTransform::urlDecode, "%ZZ", "%ZZ"},
        RewriteCase{"decode_one_digit_unchanged", TextTransform::urlDecode, "a%2", "a%2"},
        RewriteCase{"decode_one_bad_escape_spoils_all", TextTransform::urlDecode, "a%20b%G1",
                    "a%20b%G1"},
        RewriteCase{"decode_invalid_utf8_unchanged", TextTransform::urlDecode, "%C3%28", "%C3%28"},
        RewriteCase{"decode_lone_continuation_unchanged", TextTransform::urlDecode, "%80", "%80"},
        RewriteCase{"decode_hebrew", TextTransform::urlDecode, "%D7%A9", "\u05E9"}),
    rewriteCaseName);

TEST(UrlEncoding, DecodeUndoesEncode) {
    // The literal percent sign is the critical part: it must travel as "%25", or decoding would
    // find a broken escape and return the encoded text unchanged.
    const std::string text = "q=\u05E9\u05DC\u05D5\u05DD & caf\u00E9 / 100% \U0001F600";
    EXPECT_EQ(TextTransform::urlDecode(TextTransform::urlEncode(text)), text);
}

// Lines are trimmed on both sides, breaks become "\n", and blank lines go from the start and end
// but stay in the middle. In the first row the text splits into "line one", an empty line, "line
// two" and blanks, and dropping the blanks at the end leaves "line one\n\nline two". No-break, em
// and ideographic spaces count as blanks, whereas vertical tab and form feed are kept.
INSTANTIATE_TEST_SUITE_P(
    PlainText, Rewrite,
    ::testing::Values(
        RewriteCase{"mixed_breaks_and_blanks", TextTransform::plainText,
                    "  line one  \r\n\r\n\tline two\t\n   \n", "line one\n\nline two"},
        RewriteCase{"inner_blank_lines_kept", TextTransform::plainText, "a\n\n\n\nb", "a\n\n\n\nb"},
        RewriteCase{"blanks_and_breaks_only", TextTransform::plainText, " \t\r\n \u00A0\n\r", ""},
        RewriteCase{"lone_carriage_return", TextTransform::plainText, "one\rtwo", "one\ntwo"},
        RewriteCase{"no_break_and_ideographic_spaces", TextTransform::plainText,
                    "\u00A0\u3000x\u2003", "x"},
        RewriteCase{"other_white_space_not_trimmed", TextTransform::plainText, "\vx\f", "\vx\f"},
        RewriteCase{"arabic_lines", TextTransform::plainText,
                    " \u0645\u0631\u062D\u0628\u0627 \n\n", "\u0645\u0631\u062D\u0628\u0627"},
        RewriteCase{"empty", TextTransform::plainText, "", ""}),
    rewriteCaseName);

} // namespace
