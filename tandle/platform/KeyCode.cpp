/*
 * Translates between stored key codes, X keysyms and Qt keys, and between stored modifier masks
 * and Qt modifiers. The key lookups scan one constant table from the top and return the first
 * matching row, so the order of rows is part of the behaviour. The two modifier functions are bit
 * tests that mirror each other. A key without a row gives an empty optional rather than 0, because
 * 0 is the code of the A key.
 */
#include "tandle/platform/KeyCode.h"

#include <array>

namespace tandle::keycode {

namespace {

// Several rows may share a key code. The one with the unshifted symbol must come first, since
// keysymForKeyCode returns the first match: code 18 gives 0x31 (the digit 1), while the later row
// with 0x21 (the exclamation mark) serves only the way back to 18. Qt::Key_unknown marks a key
// that can be found by code or keysym but not by Qt key, such as the keypad digits.
struct KeyRow {
    uint32_t keyCode;
    uint32_t keysym; // X keysym numbers, named in the comments
    int qtKey;
};

// The keys of a US keyboard by their stored code; keysyms are the unshifted symbols.
constexpr std::array keyRows{
    KeyRow{0, 0x61, Qt::Key_A},
    KeyRow{1, 0x73, Qt::Key_S},
    KeyRow{2, 0x64, Qt::Key_D},
    KeyRow{3, 0x66, Qt::Key_F},
    KeyRow{4, 0x68, Qt::Key_H},
    KeyRow{5, 0x67, Qt::Key_G},
    KeyRow{6, 0x7a, Qt::Key_Z},
    KeyRow{7, 0x78, Qt::Key_X},
    KeyRow{8, 0x63, Qt::Key_C},
    KeyRow{9, 0x76, Qt::Key_V},
    KeyRow{10, 0xa7, Qt::Key_section},
    KeyRow{11, 0x62, Qt::Key_B},
    KeyRow{12, 0x71, Qt::Key_Q},
    KeyRow{13, 0x77, Qt::Key_W},
    KeyRow{14, 0x65, Qt::Key_E},
    KeyRow{15, 0x72, Qt::Key_R},
    KeyRow{16, 0x79, Qt::Key_Y},
    KeyRow{17, 0x74, Qt::Key_T},
    KeyRow{18, 0x31, Qt::Key_1},
    KeyRow{19, 0x32, Qt::Key_2},
    KeyRow{20, 0x33, Qt::Key_3},
    KeyRow{21, 0x34, Qt::Key_4},
    KeyRow{22, 0x36, Qt::Key_6},
    KeyRow{23, 0x35, Qt::Key_5},
    KeyRow{24, 0x3d, Qt::Key_Equal},
    KeyRow{25, 0x39, Qt::Key_9},
    KeyRow{26, 0x37, Qt::Key_7},
    KeyRow{27, 0x2d, Qt::Key_Minus},
    KeyRow{28, 0x38, Qt::Key_8},
    KeyRow{29, 0x30, Qt::Key_0},
    KeyRow{30, 0x5d, Qt::Key_BracketRight},
    KeyRow{31, 0x6f, Qt::Key_O},
    KeyRow{32, 0x75, Qt::Key_U},
    KeyRow{33, 0x5b, Qt::Key_BracketLeft},
    KeyRow{34, 0x69, Qt::Key_I},
    KeyRow{35, 0x70, Qt::Key_P},
    KeyRow{36, 0xff0d, Qt::Key_Return}, // Return
    KeyRow{37, 0x6c, Qt::Key_L},
    KeyRow{38, 0x6a, Qt::Key_J},
    KeyRow{39, 0x27, Qt::Key_Apostrophe},
    KeyRow{40, 0x6b, Qt::Key_K},
    KeyRow{41, 0x3b, Qt::Key_Semicolon},
    KeyRow{42, 0x5c, Qt::Key_Backslash},
    KeyRow{43, 0x2c, Qt::Key_Comma},
    KeyRow{44, 0x2f, Qt::Key_Slash},
    KeyRow{45, 0x6e, Qt::Key_N},
    KeyRow{46, 0x6d, Qt::Key_M},
    KeyRow{47, 0x2e, Qt::Key_Period},
    KeyRow{48, 0xff09, Qt::Key_Tab},     // Tab
    KeyRow{48, 0xfe20, Qt::Key_Backtab}, // ISO_Left_Tab: Tab with Shift held
    KeyRow{49, 0x20, Qt::Key_Space},
    KeyRow{50, 0x60, Qt::Key_QuoteLeft},
    KeyRow{51, 0xff08, Qt::Key_Backspace}, // BackSpace
    KeyRow{53, 0xff1b, Qt::Key_Escape},    // Escape
    // The same keys with Shift held, as Qt names them while recording.
    KeyRow{18, 0x21, Qt::Key_Exclam},
    KeyRow{19, 0x40, Qt::Key_At},
    KeyRow{20, 0x23, Qt::Key_NumberSign},
    KeyRow{21, 0x24, Qt::Key_Dollar},
    KeyRow{23, 0x25, Qt::Key_Percent},
    KeyRow{22, 0x5e, Qt::Key_AsciiCircum},
    KeyRow{26, 0x26, Qt::Key_Ampersand},
    KeyRow{28, 0x2a, Qt::Key_Asterisk},
    KeyRow{25, 0x28, Qt::Key_ParenLeft},
    KeyRow{29, 0x29, Qt::Key_ParenRight},
    KeyRow{27, 0x5f, Qt::Key_Underscore},
    KeyRow{24, 0x2b, Qt::Key_Plus},
    KeyRow{33, 0x7b, Qt::Key_BraceLeft},
    KeyRow{30, 0x7d, Qt::Key_BraceRight},
    KeyRow{42, 0x7c, Qt::Key_Bar},
    KeyRow{41, 0x3a, Qt::Key_Colon},
    KeyRow{39, 0x22, Qt::Key_QuoteDbl},
    KeyRow{43, 0x3c, Qt::Key_Less},
    KeyRow{47, 0x3e, Qt::Key_Greater},
    KeyRow{44, 0x3f, Qt::Key_Question},
    KeyRow{50, 0x7e, Qt::Key_AsciiTilde},
    KeyRow{65, 0xffae, Qt::Key_unknown}, // KP_Decimal
    KeyRow{67, 0xffaa, Qt::Key_unknown}, // KP_Multiply
    KeyRow{69, 0xffab, Qt::Key_unknown}, // KP_Add
    KeyRow{75, 0xffaf, Qt::Key_unknown}, // KP_Divide
    KeyRow{76, 0xff8d, Qt::Key_Enter},   // KP_Enter
    KeyRow{78, 0xffad, Qt::Key_unknown}, // KP_Subtract
    KeyRow{81, 0xffbd, Qt::Key_unknown}, // KP_Equal
    KeyRow{82, 0xffb0, Qt::Key_unknown}, // KP_0
    KeyRow{83, 0xffb1, Qt::Key_unknown},
    KeyRow{84, 0xffb2, Qt::Key_unknown},
    KeyRow{85, 0xffb3, Qt::Key_unknown},
    KeyRow{86, 0xffb4, Qt::Key_unknown},
    KeyRow{87, 0xffb5, Qt::Key_unknown},
    KeyRow{88, 0xffb6, Qt::Key_unknown},
    KeyRow{89, 0xffb7, Qt::Key_unknown},
    KeyRow{91, 0xffb8, Qt::Key_unknown},
    KeyRow{92, 0xffb9, Qt::Key_unknown}, // KP_9
    KeyRow{96, 0xffc2, Qt::Key_F5},
    KeyRow{97, 0xffc3, Qt::Key_F6}, // F1 is 0xffbe
    KeyRow{98, 0xffc4, Qt::Key_F7},
    KeyRow{99, 0xffc0, Qt::Key_F3},
    KeyRow{100, 0xffc5, Qt::Key_F8},
    KeyRow{101, 0xffc6, Qt::Key_F9},
    KeyRow{103, 0xffc8, Qt::Key_F11},
    KeyRow{105, 0xffca, Qt::Key_F13},
    KeyRow{106, 0xffcd, Qt::Key_F16},
    KeyRow{107, 0xffcb, Qt::Key_F14},
    KeyRow{109, 0xffc7, Qt::Key_F10},
    KeyRow{111, 0xffc9, Qt::Key_F12},
    KeyRow{113, 0xffcc, Qt::Key_F15},
    KeyRow{64, 0xffce, Qt::Key_F17},
    KeyRow{79, 0xffcf, Qt::Key_F18},
    KeyRow{80, 0xffd0, Qt::Key_F19},
    KeyRow{90, 0xffd1, Qt::Key_F20},
    KeyRow{114, 0xff6a, Qt::Key_Help}, // Help
    KeyRow{115, 0xff50, Qt::Key_Home},
    KeyRow{116, 0xff55, Qt::Key_PageUp}, // Home, Prior
    KeyRow{117, 0xffff, Qt::Key_Delete},
    KeyRow{118, 0xffc1, Qt::Key_F4}, // Delete
    KeyRow{119, 0xff57, Qt::Key_End},
    KeyRow{120, 0xffbf, Qt::Key_F2}, // End
    KeyRow{121, 0xff56, Qt::Key_PageDown},
    KeyRow{122, 0xffbe, Qt::Key_F1}, // Next
    KeyRow{123, 0xff51, Qt::Key_Left},
    KeyRow{124, 0xff53, Qt::Key_Right},
    KeyRow{125, 0xff54, Qt::Key_Down},
    KeyRow{126, 0xff52, Qt::Key_Up},
};

} // namespace

// Ctrl is stored as cmdKey and Super as controlKey, so Ctrl+Shift gives 256 + 512 = 768. Qt flags
// outside these four, such as KeypadModifier, are dropped and leave no trace in the stored mask.
uint32_t carbonModifiers(Qt::KeyboardModifiers modifiers) {
    uint32_t mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= cmdKey;
    if (modifiers & Qt::ShiftModifier)
        mask |= shiftKey;
    if (modifiers & Qt::AltModifier)
        mask |= optionKey;
    if (modifiers & Qt::MetaModifier)
        mask |= controlKey;
    return mask;
}

// Undoes carbonModifiers for the four known bits: 6144 (2048 + 4096) gives Alt and Meta. Other
// bits are ignored, so a mask that has them does not survive a round trip.
Qt::KeyboardModifiers modifiersFromCarbon(uint32_t carbonMask) {
    Qt::KeyboardModifiers modifiers;
    if (carbonMask & cmdKey)
        modifiers |= Qt::ControlModifier;
    if (carbonMask & shiftKey)
        modifiers |= Qt::ShiftModifier;
    if (carbonMask & optionKey)
        modifiers |= Qt::AltModifier;
    if (carbonMask & controlKey)
        modifiers |= Qt::MetaModifier;
    return modifiers;
}

// The code keycode::unknown (0xFFFF) has no row and gives nullopt. It is a different number space
// from the keysym 0xffff, which the table lists for Delete.
std::optional<uint32_t> keysymForKeyCode(uint32_t keyCode) {
    for (const KeyRow& row : keyRows) {
        if (row.keyCode == keyCode)
            return row.keysym;
    }
    return std::nullopt;
}

std::optional<uint32_t> keyCodeForKeysym(uint32_t keysym) {
    // The table holds letters in lower case only: 0x56 (V) becomes 0x76 and finds code 9. Without
    // the added 0x20 it would match no row.
    if (keysym >= 0x41 && keysym <= 0x5a) // upper-case Latin letters
        keysym += 0x20;
    // A shifted symbol leads to its physical key, so 0x21 and 0x31 both give 18. The result does
    // not tell that Shift was held; that has to come from the modifiers.
    for (const KeyRow& row : keyRows) {
        if (row.keysym == keysym)
            return row.keyCode;
    }
    return std::nullopt;
}

std::optional<uint32_t> keyCodeForQtKey(int qtKey) {
    // Many keypad rows hold Key_unknown. Without this test the scan would return the first of
    // them, code 65, for a key that Qt cannot name.
    if (qtKey == Qt::Key_unknown)
        return std::nullopt;
    // Tab and Backtab both give 48, while Return and the keypad's Enter stay apart as 36 and 76.
    for (const KeyRow& row : keyRows) {
        if (row.qtKey == qtKey)
            return row.keyCode;
    }
    return std::nullopt;
}

} // namespace tandle::keycode
