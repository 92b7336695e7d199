#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tandle {

// Shortens the pasteboard text for the title beside the panel icon: runs of white space and
// line breaks become single spaces, and a long text is cut with "…".
struct PasteboardPillText {
    // The longest text (in user-perceived characters) that is shown whole.
    static constexpr std::size_t maxLength = 20;

    // At most maxLength characters, or maxLength plus the ellipsis; invalid UTF-8 reads as U+FFFD.
    static std::string format(std::string_view text);
};

} // namespace tandle
