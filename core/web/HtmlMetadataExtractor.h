#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandle::web {

// What a link preview takes from a page: its title and where its main image and icon lie.
struct PageMetadata {
    // Valid UTF-8, white space collapsed, never empty; none when the page names no title.
    std::optional<std::string> title;
    // Absolute http(s) addresses, best first.
    std::vector<std::string> imageUrls;
    // Absolute http(s) addresses, largest declared size first, ending with the site's
    // "/favicon.ico" when the page is HTML.
    std::vector<std::string> iconUrls;
};

// Reads a page's title, main image and icons with libxml2's forgiving HTML parser. Safe to call
// on any thread; no network access.
class HtmlMetadataExtractor {
public:
    static constexpr std::size_t maxTitleBytes = 2048;
    static constexpr std::size_t maxImageUrls = 4;
    static constexpr std::size_t maxIconUrls = 6;

    // `pageUrl` is the page's final address after redirects; relative links resolve against an
    // http(s) <base href> when the page has one, else against it. Bodies that are not HTML (by
    // their content type, or by their first bytes when no type is given) give nothing.
    static PageMetadata extract(std::string_view body, std::string_view contentType,
                                std::string_view pageUrl);

    static bool isHtml(std::string_view contentType, std::string_view body);
    // The charset parameter of a content type, lower-cased; empty when there is none.
    static std::string charsetOf(std::string_view contentType);
    // Runs of white space become one space, the ends are trimmed, invalid UTF-8 is replaced and
    // the text is cut to `maxTitleBytes` on a character boundary.
    static std::string cleanTitle(std::string_view text);
};

} // namespace tandle::web
