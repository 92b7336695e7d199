/*
 * Checks the functions that turn a reference into an absolute http or https address, recognize
 * such an address and take its origin. The table pairs each reference with a base and the exact
 * expected address, or with no value where the reference must be refused. The other two functions
 * are tested directly with literal addresses.
 */
#include "core/web/WebAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tandle::web;

namespace {

struct Resolution {
    const char* name;
    std::string reference;
    std::string base;
    std::optional<std::string> expected;
};

std::ostream& operator<<(std::ostream& out, const Resolution& r) {
    return out << r.name;
}

class Resolve : public ::testing::TestWithParam<Resolution> {};

TEST_P(Resolve, GivesAnHttpAddressOrNothing) {
    const Resolution& r = GetParam();
    EXPECT_EQ(resolveHttpAddress(r.reference, r.base), r.expected);
}

// Has directories, a file name and a query, so each kind of reference shows what it replaces:
// "c/d.png" drops page.html?q=1, "?v=2" swaps only the query, and "/icon.png" keeps just the
// scheme and host.
const std::string base = "https://example.com/a/b/page.html?q=1";

// "../../up.png" climbs from /a/b/ to the root. A line break inside a reference is removed, while
// a space is encoded. An absolute address keeps its spelling, upper case included. The TooLong
// path exceeds maxAddressLength by its slash alone, before any host is added.
INSTANTIATE_TEST_SUITE_P(
    Table, Resolve,
    ::testing::Values(
        Resolution{"Absolute", "http://other.org/x", base, "http://other.org/x"},
        Resolution{"RootRelative", "/icon.png", base, "https://example.com/icon.png"},
        Resolution{"PathRelative", "c/d.png", base, "https://example.com/a/b/c/d.png"},
        Resolution{"DotSegments", "../../up.png", base, "https://example.com/up.png"},
        Resolution{"SchemeRelative", "//cdn.example.org/x.png", base,
                   "https://cdn.example.org/x.png"},
        Resolution{"QueryOnly", "?v=2", base, "https://example.com/a/b/page.html?v=2"},
        Resolution{"SurroundingWhiteSpace", "  \n/x.png\t ", base, "https://example.com/x.png"},
        Resolution{"LineBreaksInside", "/ima\nge.png", base, "https://example.com/image.png"},
        Resolution{"SpaceEncoded", "/a b.png", base, "https://example.com/a%20b.png"},
        Resolution{"NonAsciiEncoded", "/\xC3\xA9t\xC3\xA9.png", base,
                   "https://example.com/%C3%A9t%C3%A9.png"},
        Resolution{"Empty", "", base, std::nullopt},
        Resolution{"BlankOnly", "   ", base, std::nullopt},
        Resolution{"Script", "javascript:alert(1)", base, std::nullopt},
        Resolution{"ScriptMixedCase", " JavaScript:alert(1)", base, std::nullopt},
        Resolution{"Data", "data:image/png;base64,AAAA", base, std::nullopt},
        Resolution{"File", "file:///etc/passwd", base, std::nullopt},
        Resolution{"Mail", "mailto:a@example.com", base, std::nullopt},
        Resolution{"NoHost", "http:///path", base, std::nullopt},
        Resolution{"RelativeWithoutHttpBase", "/x.png", "file:///tmp/page.html", std::nullopt},
        Resolution{"UpperCaseScheme", "HTTPS://Example.com/X", base, "HTTPS://Example.com/X"},
        Resolution{"TooLong", "/" + std::string(maxAddressLength, 'a'), base, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebAddress, HttpAddresses) {
    EXPECT_TRUE(isHttpAddress("https://example.com"));
    EXPECT_TRUE(isHttpAddress("HTTP://example.com/x"));
    EXPECT_FALSE(isHttpAddress("example.com"));
    EXPECT_FALSE(isHttpAddress("ftp://example.com/"));
    EXPECT_FALSE(isHttpAddress("https://"));
    EXPECT_FALSE(isHttpAddress(""));
    EXPECT_FALSE(isHttpAddress(std::string("https://a\0b.com/", 16)));
}

// The path and query are dropped and a written port is kept. Brackets stay around an IPv6 host,
// whose own colons must not be taken for the start of the port. An address without an http or
// https scheme, here mailto, gives an empty string.
TEST(WebAddress, OriginKeepsPortAndLowersCase) {
    EXPECT_EQ(originOf("HTTPS://Example.COM/a/b?c"), "https://example.com");
    EXPECT_EQ(originOf("http://127.0.0.1:8080/x"), "http://127.0.0.1:8080");
    EXPECT_EQ(originOf("http://[::1]:81/"), "http://[::1]:81");
    EXPECT_EQ(originOf("mailto:x@example.com"), "");
}

} // namespace
