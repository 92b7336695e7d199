#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/support/Published.h"

#include <Qt>

#include <cstdint>
#include <optional>

namespace tandle {

// A stored shortcut: a Mac virtual key code and a Carbon modifier mask, the form the settings keep.
struct HotkeyChord {
    uint32_t keyCode = 0;
    uint32_t carbonModifiers = 0;

    bool operator==(const HotkeyChord& other) const {
        return keyCode == other.keyCode && carbonModifiers == other.carbonModifiers;
    }
    bool operator!=(const HotkeyChord& other) const { return !(*this == other); }
};

// The stored key codes and modifier masks, and their conversion to what the desktop uses: Qt keys
// and modifiers (Command is Ctrl, Control is Super, Option is Alt) and X keysyms.
namespace keycode {

inline constexpr uint32_t cmdKey = 256;
inline constexpr uint32_t shiftKey = 512;
inline constexpr uint32_t optionKey = 2048;
inline constexpr uint32_t controlKey = 4096;

inline constexpr uint32_t v = 9;
inline constexpr uint32_t b = 11;
inline constexpr uint32_t returnKey = 36;
inline constexpr uint32_t tab = 48;
inline constexpr uint32_t space = 49;
inline constexpr uint32_t deleteKey = 51;
inline constexpr uint32_t escape = 53;
inline constexpr uint32_t leftArrow = 123;
inline constexpr uint32_t rightArrow = 124;
inline constexpr uint32_t downArrow = 125;
inline constexpr uint32_t upArrow = 126;
// A key that has no stored code (modifiers alone, media keys, ...).
inline constexpr uint32_t unknown = 0xFFFF;

uint32_t carbonModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers modifiersFromCarbon(uint32_t carbonMask);

std::optional<uint32_t> keysymForKeyCode(uint32_t keyCode);
// Letters match in either case.
std::optional<uint32_t> keyCodeForKeysym(uint32_t keysym);
std::optional<uint32_t> keyCodeForQtKey(int qtKey);

} // namespace keycode
} // namespace tandle
