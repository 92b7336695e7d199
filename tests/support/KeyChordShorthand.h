#pragma once

#include "tandle/presentation/KeyChord.h"

// Short names for the modifiers, so a key map's table of cases reads as the keys do.
namespace tandle::test::chords {

inline constexpr unsigned cmd = KeyChord::command;
inline constexpr unsigned opt = KeyChord::option;
inline constexpr unsigned sft = KeyChord::shift;
inline constexpr unsigned ctl = KeyChord::control;

} // namespace tandle::test::chords
