#pragma once

#include <optional>
#include <string>
#include <string_view>

// Addresses of web pages and their resources, as link previews may fetch them: absolute http or
// https addresses with a host, nothing else (no javascript:, data:, file: or relative leftovers).
namespace tandle::web {

// Longer references are ignored: no page needs them and they only cost memory.
inline constexpr std::size_t maxAddressLength = 8192;

// True for an absolute http or https address (any letter case) with a non-empty host.
bool isHttpAddress(std::string_view address);

// `reference` (an attribute value as written in a page) resolved against the absolute `base`;
// nothing unless the result is an http(s) address. White space around the reference is dropped,
// tabs and line breaks inside it are removed, and bytes that may not stand in an address
// (spaces, non-ASCII) are percent-encoded, so the result is printable ASCII.
std::optional<std::string> resolveHttpAddress(std::string_view reference, std::string_view base);

// "scheme://host[:port]" of an http(s) address, scheme and host in lower case; empty otherwise.
std::string originOf(std::string_view address);

} // namespace tandle::web
