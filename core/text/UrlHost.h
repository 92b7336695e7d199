#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tandle {

// The host of an absolute URL ("scheme://[userinfo@]host[:port][/path][?query][#fragment]"),
// percent-decoded and without the brackets of an IP literal. None when the text is no such URL,
// the port is not a number, the host holds characters a host cannot hold, or it is empty.
std::optional<std::string> urlHost(std::string_view url);

} // namespace tandle
