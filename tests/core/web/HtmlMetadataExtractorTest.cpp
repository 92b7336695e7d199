/*
 * Checks how raw page bytes, a Content-Type value and the page's address become a title, a list of
 * image addresses and a list of icon addresses. A table of documents runs through one
 * parameterized test that compares the three results exactly, list order included. Separate tests
 * take generated input, or results checked by a property such as valid UTF-8 or a size limit, and
 * call the charset parser directly. The tests share only constants, so they can run in any order.
 */
#include "core/web/HtmlMetadataExtractor.h"

#include "core/support/Unicode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tandle::web;

namespace {

// The trailing slash matters, as relative references resolve inside /blog/post/: "x.png" gives
// /blog/post/x.png and "../img/a b.png" gives /blog/img/a%20b.png. Without it, "post" would count
// as a file name and "x.png" would land in /blog/.
constexpr const char* page = "https://example.com/blog/post/";
// The fallback icon, expected last in the list for HTML, even for an empty page. It stays on the
// page's own host when a base element points elsewhere, and it is absent when the content isn't
// HTML.
constexpr const char* favicon = "https://example.com/favicon.ico";

struct Document {
    const char* name;
    std::string html;
    // No value means that no title was found, which the comparison keeps apart from an empty
    // title.
    std::optional<std::string> title;
    // Absolute addresses, best first. The vectors are compared whole, so a wrong order or a
    // duplicate fails: og.png, named by two properties, is expected once.
    std::vector<std::string> images;
    // Rows are filled by position, so one that sets contentType has to spell out its icons too,
    // even when they are just the favicon.
    std::vector<std::string> icons = {favicon};
    // An empty string stands for a response with no declared type. The content then decides:
    // markup after leading blanks is still read as a page, while a PNG signature yields no title,
    // images or icons.
    std::string contentType = "text/html";
};

// GoogleTest prints a failing row through this operator. It has to stay in the namespace of
// Document, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Document& doc) {
    return out << doc.name;
}

class Extraction : public ::testing::TestWithParam<Document> {};

TEST_P(Extraction, FindsTitleImagesAndIcons) {
    const Document& doc = GetParam();
    const PageMetadata found = HtmlMetadataExtractor::extract(doc.html, doc.contentType, page);
    EXPECT_EQ(found.title, doc.title);
    EXPECT_EQ(found.imageUrls, doc.images);
    EXPECT_EQ(found.iconUrls, doc.icons);
}

// Row names become test names through the lambda at the end, so they must be unique and free of
// spaces and punctuation. In IconsLargestFirst the larger of "32x32 192X192" puts big.png first,
// touch.png without sizes still precedes the 16x16 icon, and "any" comes last before the favicon.
// In RelativeToBaseHref the base also applies to the image written before it. In
// CharsetFromContentType byte 0x93 is a left curly quote in windows-1252, hence E2 80 9C in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Documents, Extraction,
    ::testing::Values(
        Document{"OpenGraphTitleBeatsDocumentTitle",
                 R"html(<html><head><title>Document</title>
                    <meta property="og:title" content="Open Graph"></head></html>)html",
                 "Open Graph",
                 {}},
        Document{
            "TwitterTitleWhenNoOpenGraph",
            R"html(<title>Document</title><meta name="twitter:title" content="Card title">)html",
            "Card title",
            {}},
        Document{"BlankOpenGraphTitleFallsBack",
                 R"html(<meta property="og:title" content="  "><title>Fallback</title>)html",
                 "Fallback",
                 {}},
        Document{"DocumentTitleWhiteSpaceCollapsed",
                 "<title>\n   Plain\t\t title \r\n</title>",
                 "Plain title",
                 {}},
        Document{"SvgTitleIsNoDocumentTitle",
                 R"html(<body><svg><title>Drawing</title></svg><p>text</p></body>)html",
                 std::nullopt,
                 {}},
        Document{"DocumentTitleAfterSvgTitle",
                 R"html(<body><svg><title>Drawing</title></svg><title>Real</title></body>)html",
                 "Real",
                 {}},
        Document{"EntitiesDecoded",
                 "<title>Tom &amp; Jerry &#x1F600; caf&eacute;</title>",
                 "Tom & Jerry \xF0\x9F\x98\x80 caf\xC3\xA9",
                 {}},
        Document{"CharsetFromMeta",
                 "<head><meta charset=\"iso-8859-1\"><title>Caf\xE9 cr\xE8me</title></head>",
                 "Caf\xC3\xA9 cr\xC3\xA8me",
                 {}},
        Document{"CharsetFromContentType",
                 "<title>\x93Quoted\x94</title>",
                 "\xE2\x80\x9CQuoted\xE2\x80\x9D",
                 {},
                 {favicon},
                 "text/html; charset=windows-1252"},
        Document{"RightToLeftAndNonLatin",
                 "<meta property=\"og:title\" content=\"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
                 "\xE6\x97\xA5\xE6\x9C\xAC\">",
                 "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE6\x97\xA5\xE6\x9C\xAC",
                 {}},
        Document{
            "CutDocument",
            R"html(<html><head><meta property="og:image" content="/hero.png"><title>Cut ti)html",
            "Cut ti",
            {"https://example.com/hero.png"}},
        Document{"ImagesInPreferenceOrder",
                 R"html(<link rel="image_src" href="/src.png">
                    <meta name="twitter:image" content="/twitter.png">
                    <meta property="og:image" content="/og.png">
                    <meta property="og:image:secure_url" content="/og.png">)html",
                 std::nullopt,
                 {"https://example.com/og.png", "https://example.com/twitter.png",
                  "https://example.com/src.png"}},
        Document{"RelativeToFinalAddress",
                 R"html(<meta property="og:image" content="../img/a b.png">)html",
                 std::nullopt,
                 {"https://example.com/blog/img/a%20b.png"}},
        Document{"RelativeToBaseHref",
                 R"html(<head><meta property="og:image" content="img/hero.jpg">
                    <base href="https://cdn.example.net/assets/">
                    <link rel="icon" href="icon.png"></head>)html",
                 std::nullopt,
                 {"https://cdn.example.net/assets/img/hero.jpg"},
                 {"https://cdn.example.net/assets/icon.png", favicon}},
        Document{
            "ScriptBaseHrefIgnored",
            R"html(<base href="javascript:alert(1)//"><meta property="og:image" content="x.png">)html",
            std::nullopt,
            {"https://example.com/blog/post/x.png"}},
        Document{"ScriptAndDataLinksRefused",
                 R"html(<meta property="og:image" content="javascript:alert(1)">
                    <meta property="og:image" content="data:image/png;base64,iVBORw0KGgo=">
                    <meta property="og:image" content="ftp://example.com/a.png">
                    <link rel="icon" href="data:image/x-icon;base64,AAAB">
                    <meta property="og:image" content="//cdn.example.org/x.png">)html",
                 std::nullopt,
                 {"https://cdn.example.org/x.png"}},
        Document{"IconsLargestFirst",
                 R"html(<link rel="icon" href="/16.png" sizes="16x16">
                    <link rel="apple-touch-icon" href="/touch.png">
                    <link rel="shortcut icon" href="/any.svg" sizes="any">
                    <link rel="ICON" href="/big.png" sizes="32x32 192X192">)html",
                 std::nullopt,
                 {},
                 {"https://example.com/big.png", "https://example.com/touch.png",
                  "https://example.com/16.png", "https://example.com/any.svg", favicon}},
        Document{"EmptyPage", "", std::nullopt, {}},
        Document{"JsonAnswerGivesNothing",
                 R"html({"title": "<title>not a page</title>"})html",
                 std::nullopt,
                 {},
                 {},
                 "application/json"},
        Document{
            "UntypedMarkupIsSniffed", "  <title>Sniffed</title>", "Sniffed", {}, {favicon}, ""},
        Document{"UntypedImageIsNotHtml",
                 std::string("\x89PNG\r\n\x1A\n", 8),
                 std::nullopt,
                 {},
                 {},
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes FF and FE never occur in UTF-8. The checks leave open what replaces them and ask only
// that the result is valid and that the text before them survives.
TEST(HtmlMetadataExtractor, InvalidUtf8TitleIsRepaired) {
    const auto found = HtmlMetadataExtractor::extract(
        "<meta charset=utf-8><meta property=\"og:title\" content=\"a\xFF\xFE b\">", "text/html",
        page);
    // Stops the test here if there is no title, since the next lines dereference the optional.
    ASSERT_TRUE(found.title);
    EXPECT_TRUE(tandle::unicode::isValidUtf8(*found.title));
    EXPECT_EQ(found.title->front(), 'a');
}

TEST(HtmlMetadataExtractor, LongTitleIsCutOnACharacterBoundary) {
    std::string title;
    for (int i = 0; i < 1000; ++i)
        title += "\xE6\x97\xA5"; // three bytes each: 3000 bytes
    const auto found = HtmlMetadataExtractor::extract("<title>" + title + "</title>", "", page);
    ASSERT_TRUE(found.title);
    EXPECT_LE(found.title->size(), HtmlMetadataExtractor::maxTitleBytes);
    // Each character takes three bytes, so a remainder would mean that one was split. A limit of
    // 100 bytes, for example, would have to leave 99.
    EXPECT_EQ(found.title->size() % 3, 0u);
    EXPECT_TRUE(tandle::unicode::isValidUtf8(*found.title));
}

// The div elements are never closed, so each one nests in the one before, 100000 levels deep. Code
// that recursed once per level could overflow the stack and end the whole test program, not just
// fail this test.
TEST(HtmlMetadataExtractor, DeeplyNestedPageDoesNotExhaustTheStack) {
    std::string html = "<title>Deep</title>";
    for (int i = 0; i < 100000; ++i)
        html += "<div>";
    EXPECT_EQ(HtmlMetadataExtractor::extract(html, "text/html", page).title, "Deep");
}

// Every address is different, so dropping duplicates can't be what shortens the lists.
TEST(HtmlMetadataExtractor, CandidateListsAreBounded) {
    std::string html;
    for (int i = 0; i < 50; ++i)
        html += "<meta property=\"og:image\" content=\"/" + std::to_string(i) +
                ".png\"><link rel=icon href=\"/" + std::to_string(i) + ".ico\">";
    const auto found = HtmlMetadataExtractor::extract(html, "text/html", page);
    EXPECT_EQ(found.imageUrls.size(), HtmlMetadataExtractor::maxImageUrls);
    // The limit counts only the icons named by the page. The fallback favicon comes on top of it,
    // so a full list still ends with it.
    EXPECT_EQ(found.iconUrls.size(), HtmlMetadataExtractor::maxIconUrls + 1);
    EXPECT_EQ(found.iconUrls.back(), favicon);
}

// The parameter name matches in any case, other parameters are skipped, and the value comes back
// in lower case without its quotes. A missing charset gives an empty string.
TEST(HtmlMetadataExtractor, CharsetParameter) {
    EXPECT_EQ(HtmlMetadataExtractor::charsetOf("text/html; charset=UTF-8"), "utf-8");
    EXPECT_EQ(HtmlMetadataExtractor::charsetOf("text/html;foo=bar; Charset=\"ISO-8859-1\""),
              "iso-8859-1");
    EXPECT_EQ(HtmlMetadataExtractor::charsetOf("text/html"), "");
    EXPECT_EQ(HtmlMetadataExtractor::charsetOf(""), "");
}

} // namespace
