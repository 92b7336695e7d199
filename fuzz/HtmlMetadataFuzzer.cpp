/*
 * Feeds arbitrary bytes to the HTML metadata extractor and to the address resolver, and aborts
 * when a result breaks a rule. The first byte selects a declared content type and the remaining
 * bytes serve twice: as the page body, then as a reference to resolve. The title, the address
 * lists and the resolved address are checked for form and size only, since nothing is known about
 * what a random page should yield.
 */
#include "FuzzCheck.h"

#include "core/support/Unicode.h"
#include "core/web/HtmlMetadataExtractor.h"
#include "core/web/WebAddress.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace tandle;

namespace {

// The first byte picks the content type the page came with; the rest is the page.
constexpr const char* contentTypes[] = {
    "text/html",
    "text/html; charset=iso-8859-1",
    "text/html; charset=utf-16",
    "",
    "application/xhtml+xml; charset=shift_jis",
    "text/html; charset=no-such-charset",
};

// The casts matter where char is signed: byte 0xE9 would be negative there and pass for a low
// value. Space fails too, and empty text passes.
bool isPrintableAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    return true;
}

void checkAddresses(const std::vector<std::string>& addresses, std::size_t limit) {
    FUZZ_CHECK(addresses.size() <= limit);
    for (const std::string& address : addresses) {
        FUZZ_CHECK(web::isHttpAddress(address));
        FUZZ_CHECK(isPrintableAscii(address));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The modulo keeps any byte in range: with six types, 8 gives 8 % 6 = 2, the UTF-16 entry.
    const char* type = contentTypes[data[0] % std::size(contentTypes)];
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);

    const auto page =
        web::HtmlMetadataExtractor::extract(body, type, "https://example.com/dir/page.html");
    if (page.title) {
        FUZZ_CHECK(!page.title->empty());
        FUZZ_CHECK(page.title->size() <= web::HtmlMetadataExtractor::maxTitleBytes);
        FUZZ_CHECK(unicode::isValidUtf8(*page.title));
        // front() and back() need a non-empty title, which the first check in this block ensures.
        FUZZ_CHECK(page.title->front() != ' ' && page.title->back() != ' ');
    }
    checkAddresses(page.imageUrls, web::HtmlMetadataExtractor::maxImageUrls);
    // One more than the limit leaves room for the site's favicon.ico, which the check below
    // expects last.
    checkAddresses(page.iconUrls, web::HtmlMetadataExtractor::maxIconUrls + 1);
    const bool html = web::HtmlMetadataExtractor::isHtml(type, body);
    // The equality works both ways: a page taken as HTML must end its icons with this address, and
    // any other must not.
    FUZZ_CHECK(html == (!page.iconUrls.empty() &&
                        page.iconUrls.back() == "https://example.com/favicon.ico"));

    // The resolver alone, with the page as a reference against a fixed base.
    if (const auto resolved = web::resolveHttpAddress(body, "http://example.org/a/b"))
        FUZZ_CHECK(web::isHttpAddress(*resolved) && isPrintableAscii(*resolved));
    return 0;
}
