/*
 * Takes the host out of an absolute URL by narrowing views step by step: scheme, authority, user
 * information, then host and port. Every check that fails ends in no result. Only the final
 * percent-decoding makes a new string, so the character checks see the host as it was written.
 */
#include "core/text/UrlHost.h"

#include "core/text/PercentEncoding.h"

#include <algorithm>

namespace tandle {

namespace {

bool isAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// A letter must come first; digits, "+", "-" and "." may follow.
bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || !isAsciiAlpha(scheme.front()))
        return false;
    return std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
    });
}

// A registered name's characters: unreserved, sub-delimiters, "%" escapes, and non-ASCII
// characters for internationalised names; an IP literal adds ":".
bool isHostCharacter(char c, bool ipLiteral) {
    static constexpr std::string_view allowed = "-._~!$&'()*+,;=%";
    if (static_cast<unsigned char>(c) >= 0x80 || isAsciiAlpha(c) || isAsciiDigit(c))
        return true;
    return allowed.find(c) != std::string_view::npos || (ipLiteral && c == ':');
}

} // namespace

std::optional<std::string> urlHost(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || !isValidScheme(url.substr(0, colon)))
        return std::nullopt;
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//"))
        return std::nullopt;
    rest.remove_prefix(2);
    // Without a path, query or fragment the search gives npos, and the authority is all that is
    // left.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // The user information goes first, since its own colon would be taken for the port's:
    // "user:pw@host:80" becomes "host:80".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::string_view host, port;
    const bool ipLiteral = authority.starts_with('[');
    // The brackets must be handled before looking for a port, as the address inside has colons:
    // "[::1]:80" gives host "::1" and port "80".
    if (ipLiteral) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return std::nullopt;
        port = after.empty() ? after : after.substr(1);
    } else {
        const std::size_t portColon = authority.find(':');
        host = authority.substr(0, portColon);
        port = portColon == std::string_view::npos ? std::string_view{}
                                                   : authority.substr(portColon + 1);
    }
    // An empty port passes, so "host:" is accepted like "host".
    if (!std::all_of(port.begin(), port.end(), isAsciiDigit))
        return std::nullopt;
    if (host.empty() || !std::all_of(host.begin(), host.end(),
                                     [&](char c) { return isHostCharacter(c, ipLiteral); }))
        return std::nullopt;
    auto decoded = percentDecode(host);
    if (!decoded || decoded->empty())
        return std::nullopt;
    return decoded;
}

} // namespace tandle
