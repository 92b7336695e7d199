#include "core/text/SmartDetector.h"

#include <gtest/gtest.h>

#include <string>

using namespace tandle;

namespace {

struct LinkCase {
    const char* name;
    std::string text;
    std::optional<DetectedURL> url;
};

class DetectURL : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DetectURL, FindsTheFirstLinkOrNothing) {
    const auto& c = GetParam();
    const auto url = SmartDetector::detectURL(c.text);
    // Stops before the optionals are dereferenced if just one of them holds a link.
    ASSERT_EQ(url.has_value(), c.url.has_value()) << c.text;
    if (url) {
        EXPECT_EQ(*url, *c.url);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DetectURL,
    ::testing::Values(
        LinkCase{"https_link", "see https://example.com/a?b=c#d for it",
                 DetectedURL{"https://example.com/a?b=c#d", "example.com", false}},
        LinkCase{"www_gets_https", "www.Example.org/page",
                 DetectedURL{"https://www.Example.org/page", "example.org", false}},
        LinkCase{"bare_domain", "go to github.com/org/repo now",
                 DetectedURL{"https://github.com/org/repo", "github.com", true}},
        LinkCase{"capitalised_scheme_kept", "HTTPS://WWW.EXAMPLE.COM/Path",
                 DetectedURL{"HTTPS://WWW.EXAMPLE.COM/Path", "example.com", false}},
        LinkCase{"scheme_link_then_full_stop", "Read https://example.com/x.",
                 DetectedURL{"https://example.com/x", "example.com", false}},
        LinkCase{"www_link_then_full_stop", "Visit www.example.com.",
                 DetectedURL{"https://www.example.com", "example.com", false}},
        LinkCase{"bare_domain_then_full_stop", "Visit example.com.", std::nullopt},
        LinkCase{"bare_domain_then_full_stop_and_more", "example.com.au", std::nullopt},
        LinkCase{"email_address", "mail me at anna@example.com", std::nullopt},
        LinkCase{"link_after_at_sign", "@https://example.com", std::nullopt},
        LinkCase{"trailing_punctuation_dropped", "(https://example.com/a),;\"'",
                 DetectedURL{"https://example.com/a", "example.com", false}},
        LinkCase{"user_and_port_not_in_domain", "http://user:pw@Host.example.io:8080/x",
                 DetectedURL{"http://user:pw@Host.example.io:8080/x", "host.example.io", false}},
        LinkCase{"ip_literal_host", "http://[::1]:8080/",
                 DetectedURL{"http://[::1]:8080/", "::1", false}},
        LinkCase{"port_not_a_number", "http://example.com:http/", std::nullopt},
        LinkCase{"empty_host", "http://:80/", std::nullopt},
        LinkCase{"only_www_stripped_once", "https://www.www.example.com",
                 DetectedURL{"https://www.www.example.com", "www.example.com", false}},
        LinkCase{"host_of_only_www_leaves_empty_domain", "http://www.:80/x",
                 DetectedURL{"http://www.:80/x", "", false}},
        LinkCase{"no_hint_words", "just some words", std::nullopt},
        LinkCase{"hint_but_no_link", "the .com era", std::nullopt},
        LinkCase{"company_is_not_com", "acme.company", std::nullopt},
        LinkCase{"cyrillic_path", "https://example.com/\u043F\u0443\u0442\u044C",
                 DetectedURL{"https://example.com/\u043F\u0443\u0442\u044C", "example.com", false}},
        LinkCase{"arabic_text_then_link", "\u0627\u0646\u0638\u0631 example.net",
                 DetectedURL{"https://example.net", "example.net", true}},
        LinkCase{"white_space_only", " \n\t ", std::nullopt}, LinkCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DetectURL, ExaminesOnlyTheFirst512Characters) {
    const std::string link = "https://example.com"; // 19 characters
    // Leading blanks use up the window: 493 spaces and 19 characters of link fill it exactly. In
    // the next check the link starts after the window has ended.
    EXPECT_TRUE(SmartDetector::detectURL(std::string(512 - 19, ' ') + link));
    EXPECT_FALSE(SmartDetector::detectURL(std::string(512, 'x') + " " + link));
    // Cut inside the link: what remains of it is still a link.
    const auto cut = SmartDetector::detectURL(std::string(500, ' ') + link + "/more");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->urlString, "https://exam");
    // Characters, not bytes: 493 two-byte letters before the link still leave it whole.
    std::string greek;
    // 492 letters and the space take 493 places, which leaves the 19 that the link needs. In bytes
    // the text is 1004 long, so a window measured in bytes would lose the link.
    for (int i = 0; i < 492; ++i)
        greek += "\u03B1";
    const auto whole = SmartDetector::detectURL(greek + " " + link);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->urlString, link);
}

} // namespace
