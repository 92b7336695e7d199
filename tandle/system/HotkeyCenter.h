#pragma once

#include "core/support/Executor.h"
#include "core/support/Published.h"
#include "tandle/platform/GlobalHotkeys.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace tandle {

class UserDefaults;

enum class HotkeyUpdateResult { registered, refused };

// The one global shortcut that summons the history (Ctrl+B until the user records another).
// Stored as a Mac key code and Carbon modifier mask with a glyph display text; shown in the
// desktop's words. Main thread only.
class HotkeyCenter {
public:
    static constexpr uint32_t signature = fourCharCode("TNDL");
    static constexpr uint32_t identifier = 1;

    HotkeyCenter(UserDefaults& defaults, GlobalHotkeys& hotkeys, Executor& executor);
    ~HotkeyCenter();
    HotkeyCenter(const HotkeyCenter&) = delete;
    HotkeyCenter& operator=(const HotkeyCenter&) = delete;

    // Runs on the main queue after each press; nothing happens while empty.
    std::function<void()> onTrigger;
    // Runs at each press itself, while the window system hands it over and before the trigger
    // is queued: for what must be in place before any later key is read (the keyboard held for
    // the panel the trigger brings up). May be empty.
    std::function<void()> onPress;

    uint32_t keyCode() const { return chord_.keyCode; }
    uint32_t carbonModifiers() const { return chord_.carbonModifiers; }
    bool isRegistered() const { return registration_.has_value(); }
    // The stored glyph form ("⌘B").
    Published<QString> displayString;
    // What the user sees ("Ctrl+B").
    QString displayText() const;

    // (Re)registers the current shortcut (`register` is a keyword in C++). A refusal leaves the
    // shortcut unregistered; the result says whether it is registered now.
    bool registerHotkey();
    // Registers the new shortcut before letting the old one go; only a registered shortcut is
    // published and saved. A refused one leaves the old shortcut working and nothing changed.
    HotkeyUpdateResult update(uint32_t keyCode, uint32_t modifiers, const QString& display);

    // Recorder helpers: Carbon masks and the glyphs of the stored display text.
    static uint32_t carbonModifiers(Qt::KeyboardModifiers modifiers);
    static QString modifierSymbols(Qt::KeyboardModifiers modifiers);
    static QString keySymbol(uint32_t keyCode, const QString& charactersIgnoringModifiers);
    static QString keySymbol(const QKeyEvent& event);

private:
    void installHandlerOnce();
    void save();

    UserDefaults& defaults_;
    GlobalHotkeys& hotkeys_;
    Executor& executor_;
    HotkeyChord chord_;
    std::optional<GlobalHotkeys::Registration> registration_;
    Connection handler_;
    bool handlerInstalled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandle
