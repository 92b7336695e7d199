#pragma once

#include <cstdint>
#include <optional>

namespace tandle {

// The physical key behind a key event, whatever keyboard layout is active: with "us,ru" and the
// Russian group on, the key that types "и" is still the B key. Global grabs take the key code,
// so a recorded shortcut must name the key by the symbol it carries in the first group.
namespace x11_key_layout {

// The unshifted keysym of the X key code `keyCode` (what Qt reports as the native scan code) in
// the keyboard's first group; none without an X display or when the key has none there.
std::optional<std::uint32_t> firstGroupKeysym(std::uint32_t keyCode);

// The character a Latin keysym types ("b" for XK_b); 0 for keys without a printable one.
char32_t latinCharacter(std::uint32_t keysym);

} // namespace x11_key_layout
} // namespace tandle
