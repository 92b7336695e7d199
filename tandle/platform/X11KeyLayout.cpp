#include "tandle/platform/X11KeyLayout.h"

#include <QGuiApplication>

// Xlib after Qt: its macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace tandle::x11_key_layout {

std::optional<std::uint32_t> firstGroupKeysym(std::uint32_t keyCode) {
    // X key codes run from 8 to 255; anything else is no key of this server.
    if (keyCode < 8 || keyCode > 255 || !qGuiApp)
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const KeySym sym = XkbKeycodeToKeysym(display, KeyCode(keyCode), 0, 0);
    if (sym == NoSymbol)
        return std::nullopt;
    return std::uint32_t(sym);
}

char32_t latinCharacter(std::uint32_t keysym) {
    // The printable keysyms of Latin-1 are their own code points.
    if ((keysym >= 0x21 && keysym <= 0x7e) || (keysym >= 0xa1 && keysym <= 0xff))
        return char32_t(keysym);
    return 0;
}

} // namespace tandle::x11_key_layout
