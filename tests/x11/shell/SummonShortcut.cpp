/*
 * Opens a short-lived X client to probe the Ctrl+B grab, answering false without a display.
 */
#include "x11/shell/SummonShortcut.h"

#include "x11/keys/KeyTestClient.h"

#include <X11/keysym.h>

namespace tandle::test {

bool summonShortcutIsHeld() {
    KeyTestClient client;
    return client.display() && client.heldElsewhere(client.keycode(XK_b), ControlMask);
}

} // namespace tandle::test
