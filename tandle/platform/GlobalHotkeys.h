#pragma once

#include "core/support/Signal.h"
#include "tandle/platform/KeyCode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tandle {

// Whose hot key fired: a four-character signature and a number within it.
struct HotkeyId {
    uint32_t signature = 0;
    uint32_t id = 0;

    bool operator==(const HotkeyId& other) const {
        return signature == other.signature && id == other.id;
    }
};

constexpr uint32_t fourCharCode(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

enum class HotkeyEventResult { handled, notHandled };

// What a press of a hot key does to the keys typed after it until the press has been handled.
enum class HotkeyPress {
    // They go on at once to the window that has the focus.
    letsKeysPass,
    // They are held from the press on, however late it is handled, for a handler to take
    // (KeyboardHold); those it does not take go on to the window that has the focus.
    holdsKeysUntilHandled,
};

// Global hot keys: key chords that reach this application whichever window has the focus. Every
// press is offered to the installed handlers, newest first, until one handles it.
class GlobalHotkeys {
public:
    using Handler = std::function<HotkeyEventResult(HotkeyId)>;
    using Registration = uint64_t;

    GlobalHotkeys();
    virtual ~GlobalHotkeys();
    GlobalHotkeys(const GlobalHotkeys&) = delete;
    GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;

    // Empty when the chord is refused: another application holds it, this application already
    // has it, or the keyboard has no such key.
    virtual std::optional<Registration>
    registerHotkey(HotkeyChord chord, HotkeyId id,
                   HotkeyPress press = HotkeyPress::letsKeysPass) = 0;
    // Unknown or already removed registrations are ignored.
    virtual void unregisterHotkey(Registration registration) = 0;

    // The handler stays installed as long as the returned connection.
    [[nodiscard]] Connection installHandler(Handler handler);
    std::size_t handlerCount() const;

protected:
    // Offers one press to the handlers, newest first; false when none took it.
    bool deliver(HotkeyId id);

private:
    struct Entry {
        Handler handler;
        bool installed = true;
    };
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> handlers_;
};

} // namespace tandle
