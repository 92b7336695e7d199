#pragma once

#include <cstdint>
#include <optional>

struct _XDisplay;

namespace tandle {

// The physical key behind a key event, whatever keyboard layout is active: with "us,ru" or
// "ru,us" and the Russian group on, the key that types "и" is still the B key. Global grabs take
// the key code, so a shortcut must name the key by a symbol the stored key codes know.
namespace x11_key_layout {

// The unshifted keysym that names the X key code `keyCode` in shortcuts: its symbol in the first
// layout group where the stored key codes know it (the Latin group, whichever place it has in
// the layout list), else its symbol in the first group; none when the key has no symbol. Read
// from the keyboard map `display` keeps, current on a connection whose events Xlib reads.
std::optional<std::uint32_t> shortcutKeysym(_XDisplay* display, std::uint32_t keyCode);
// The same for a key event's native scan code, from the keyboard map as the server has it now:
// Qt reads its events through XCB, so Xlib's copy on Qt's connection is never renewed. None
// without an X display.
std::optional<std::uint32_t> shortcutKeysym(std::uint32_t keyCode);

// The character a Latin keysym types ("b" for XK_b); 0 for keys without a printable one.
char32_t latinCharacter(std::uint32_t keysym);

} // namespace x11_key_layout
} // namespace tandle
