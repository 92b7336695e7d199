#pragma once

namespace tandle::test {

// Whether another client holds the program's default summon shortcut, Ctrl+B, on the root
// window: once it does, the running program answers it.
bool summonShortcutIsHeld();

} // namespace tandle::test
