/*
 * Decides trust by asking the X server, over a short-lived connection, which extensions it offers,
 * and remembers the answer once a connection was made.
 */
#include "tandle/platform/AccessibilityTrustX11.h"

#include "tandle/platform/X11KeyDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace tandle {

AccessibilityTrustX11::AccessibilityTrustX11() = default;

AccessibilityTrustX11::~AccessibilityTrustX11() = default;

namespace {

bool offersXTestAndXInput2(Display* d) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor))
        return false;
    if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error))
        return false;
    // XIQueryVersion takes the version the client wants and overwrites it with the one the server
    // grants. Asking for 2.2 and getting 2.1 passes; 2.0 fails.
    major = 2;
    minor = 2;
    return XIQueryVersion(d, &major, &minor) == Success && major >= 2 && (major > 2 || minor >= 1);
}

} // namespace

bool AccessibilityTrustX11::isTrusted() {
    if (answer_)
        return *answer_;
    const auto display = X11KeyDisplay::open();
    if (!display)
        return false;
    answer_ = offersXTestAndXInput2(display->display());
    return *answer_;
}

} // namespace tandle
