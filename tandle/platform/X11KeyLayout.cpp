#include "tandle/platform/X11KeyLayout.h"

#include "tandle/platform/KeyCode.h"

#include <QGuiApplication>

// Xlib after Qt: its macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <memory>

namespace tandle::x11_key_layout {

namespace {

// X key codes run from 8 to 255; anything else is no key of a server.
bool isKeyCode(std::uint32_t keyCode) {
    return keyCode >= 8 && keyCode <= 255;
}

// The first of a key's unshifted symbols, group by group, that a stored key code names, else
// the first group's.
template <typename SymbolIn> std::optional<std::uint32_t> pick(int groups, SymbolIn symbolIn) {
    for (int group = 0; group < groups; ++group) {
        if (const std::uint32_t sym = symbolIn(group); keycode::keyCodeForKeysym(sym))
            return sym;
    }
    if (const std::uint32_t first = groups > 0 ? symbolIn(0) : NoSymbol; first != NoSymbol)
        return first;
    return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> shortcutKeysym(Display* display, std::uint32_t keyCode) {
    if (!display || !isKeyCode(keyCode))
        return std::nullopt;
    // A group past the key's own wraps round to one it has, as the server does.
    return pick(XkbNumKbdGroups, [&](int group) {
        return std::uint32_t(XkbKeycodeToKeysym(display, KeyCode(keyCode), group, 0));
    });
}

std::optional<std::uint32_t> shortcutKeysym(std::uint32_t keyCode) {
    if (!qGuiApp || !isKeyCode(keyCode))
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const auto freeMap = [](XkbDescPtr map) { XkbFreeKeyboard(map, XkbAllComponentsMask, True); };
    const std::unique_ptr<XkbDescRec, decltype(freeMap)> map(
        XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd), freeMap);
    if (!map || !map->map || !XkbKeycodeInRange(map.get(), keyCode))
        return std::nullopt;
    const KeyCode key = KeyCode(keyCode);
    return pick(XkbKeyNumGroups(map.get(), key), [&](int group) {
        return XkbKeyGroupWidth(map.get(), key, group) > 0
                   ? std::uint32_t(XkbKeySymEntry(map.get(), key, 0, group))
                   : std::uint32_t(NoSymbol);
    });
}

char32_t latinCharacter(std::uint32_t keysym) {
    // The printable keysyms of Latin-1 are their own code points.
    if ((keysym >= 0x21 && keysym <= 0x7e) || (keysym >= 0xa1 && keysym <= 0xff))
        return char32_t(keysym);
    return 0;
}

} // namespace tandle::x11_key_layout
