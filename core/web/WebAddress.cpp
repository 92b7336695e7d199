/*
 * Checks, resolves and shortens web addresses with libxml2's URI functions. A reference is escaped
 * first, then joined to a base that has been checked, and the result must pass the same http(s)
 * test as the base. All parsing goes through one helper that refuses overlong input, and smart
 * pointers release what the library allocates.
 */
#include "core/web/WebAddress.h"

#include "core/web/Ascii.h"

#include <libxml/uri.h>
#include <libxml/xmlmemory.h>

#include <memory>

namespace tandle::web {

namespace {

struct UriDeleter {
    void operator()(xmlURIPtr uri) const { xmlFreeURI(uri); }
};
using UriPtr = std::unique_ptr<xmlURI, UriDeleter>;

struct XmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// What the address parser would refuse or misread, percent-encoded; existing escapes are kept.
std::string escapedReference(std::string_view reference) {
    while (!reference.empty() && isAsciiSpace(reference.front()))
        reference.remove_prefix(1);
    while (!reference.empty() && isAsciiSpace(reference.back()))
        reference.remove_suffix(1);
    static constexpr char hex[] = "0123456789ABCDEF";
    static constexpr std::string_view unsafe = " \"<>\\^`{|}";
    std::string out;
    out.reserve(reference.size());
    // "a b" becomes "a%20b", and each byte of a multi-byte character is encoded by itself. "%" is
    // not in the unsafe set, so "%20" does not turn into "%2520".
    for (const char c : reference) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        if (byte < 0x20 || byte >= 0x7F || unsafe.find(c) != std::string_view::npos) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

UriPtr parsed(std::string_view address) {
    // The library reads a C string, so an embedded NUL would make it judge only the part before
    // it.
    if (address.size() > maxAddressLength || address.find('\0') != std::string_view::npos)
        return nullptr;
    return UriPtr(xmlParseURI(std::string(address).c_str()));
}

bool isHttpUri(const xmlURI* uri) {
    if (!uri || !uri->scheme || !uri->server || !*uri->server)
        return false;
    const std::string scheme = asciiLowered(uri->scheme);
    return scheme == "http" || scheme == "https";
}

} // namespace

bool isHttpAddress(std::string_view address) {
    return isHttpUri(parsed(address).get());
}

std::optional<std::string> resolveHttpAddress(std::string_view reference, std::string_view base) {
    const std::string escaped = escapedReference(reference);
    // The length is tested after escaping, which can triple it: 3000 non-ASCII bytes grow to 9000
    // and are refused.
    if (escaped.empty() || escaped.size() > maxAddressLength || !isHttpAddress(base))
        return std::nullopt;
    const std::string baseText(base);
    std::unique_ptr<xmlChar, XmlCharDeleter> built(
        xmlBuildURI(reinterpret_cast<const xmlChar*>(escaped.c_str()),
                    reinterpret_cast<const xmlChar*>(baseText.c_str())));
    if (!built)
        return std::nullopt;
    std::string result(reinterpret_cast<const char*>(built.get()));
    // The builder re-escapes what it parsed; anything outside printable ASCII is refused.
    for (const char c : result) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            return std::nullopt;
    }
    // An absolute reference replaces the base altogether, so "mailto:" or "data:" gets this far
    // and is refused here.
    if (!isHttpAddress(result))
        return std::nullopt;
    return result;
}

std::string originOf(std::string_view address) {
    const UriPtr uri = parsed(address);
    if (!isHttpUri(uri.get()))
        return {};
    std::string origin = asciiLowered(uri->scheme) + "://";
    const std::string host = asciiLowered(uri->server);
    // An IPv6 literal needs its brackets, which the parser may or may not have kept.
    const bool bare6 = host.find(':') != std::string::npos && host.front() != '[';
    if (bare6)
        origin.append("[").append(host).append("]");
    else
        origin += host;
    // A port written in the address is kept even when it is the scheme's default, such as 443 for
    // https.
    if (uri->port > 0)
        origin.append(":").append(std::to_string(uri->port));
    return origin;
}

} // namespace tandle::web
