#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tandle {

// Percent-encodes every byte except ASCII letters, digits and - . _ ~ ! $ ' ( ) * , ; : @ (the
// characters of a URL query less "+&=/?#"), with upper-case hexadecimal digits.
std::string percentEncodeQueryValue(std::string_view text);

// Decodes every "%" and two hexadecimal digits; none when a "%" is not followed by two
// hexadecimal digits or the decoded bytes are not valid UTF-8. "+" stays "+".
std::optional<std::string> percentDecode(std::string_view text);

} // namespace tandle
