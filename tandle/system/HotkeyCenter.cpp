/*
 * Keeps one global shortcut registered, stored and described in glyphs. The constructor only loads
 * the stored chord; registerHotkey claims it from the window system, and update swaps it for
 * another and saves it. Both first install the single press handler, which runs onPress at once
 * and queues onTrigger on the main queue. The static helpers turn Qt key events into the glyphs
 * that update expects as display text.
 */
#include "tandle/system/HotkeyCenter.h"

#include "core/support/Log.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/UserDefaults.h"

#include <QKeyEvent>

#include <cmath>
#include <limits>

namespace tandle {

namespace {

constexpr uint32_t defaultKeyCode = keycode::b;
constexpr uint32_t defaultModifiers = keycode::cmdKey;
const char16_t* const defaultDisplay = u"⌘B";
// The keys typed after the summon key may be held for the panel it brings up (onPress).
constexpr HotkeyPress summonPress = HotkeyPress::holdsKeysUntilHandled;

// A stored number that fits an unsigned 32-bit integer exactly; INI files give numbers as text.
std::optional<uint32_t> storedUInt32(const QVariant& value) {
    // A boolean is refused up front because it would convert to a number: true would pass as key
    // code 1.
    if (!value.isValid() || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    bool ok = false;
    double number = 0;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        // Text must be a whole number: " 11 " is trimmed and read as 11, while "1.5" fails and
        // leaves ok false.
        const qulonglong n = value.toString().trimmed().toULongLong(&ok);
        number = double(n);
    } else {
        number = value.toDouble(&ok);
    }
    // The range is checked before the cast, since converting an out-of-range double to an integer
    // is undefined. 4294967295 passes; 4294967296, -1 and 1.5 do not.
    if (!ok || !std::isfinite(number) || number < 0 ||
        number > double(std::numeric_limits<uint32_t>::max()) || std::trunc(number) != number)
        return std::nullopt;
    return uint32_t(number);
}

} // namespace

HotkeyCenter::HotkeyCenter(UserDefaults& defaults, GlobalHotkeys& hotkeys, Executor& executor)
    : displayString(QString::fromUtf16(defaultDisplay)), defaults_(defaults), hotkeys_(hotkeys),
      executor_(executor) {
    // Each value falls back on its own, so a damaged key code still keeps stored modifiers.
    // Nothing is registered here.
    chord_.keyCode = storedUInt32(defaults_.value("hotkeyKeyCode")).value_or(defaultKeyCode);
    chord_.carbonModifiers =
        storedUInt32(defaults_.value("hotkeyModifiers")).value_or(defaultModifiers);
    const QVariant display = defaults_.value("hotkeyDisplay");
    if (display.typeId() == QMetaType::QString)
        displayString.set(display.toString());
}

// The registration stays until the service goes: nothing unregisters the summon key at shut-down.
HotkeyCenter::~HotkeyCenter() = default;

QString HotkeyCenter::displayText() const {
    return KeyGlyphs::linuxChord(displayString.get());
}

void HotkeyCenter::installHandlerOnce() {
    if (handlerInstalled_)
        return;
    // The handler reads onPress and onTrigger when a press arrives, so they may be set or replaced
    // after it is installed, and changing the shortcut needs no new handler.
    handlerInstalled_ = true;
    // Takes every press without looking: the stack keys' handler, asked before it, keeps its own.
    handler_ = hotkeys_.installHandler([this](HotkeyId) {
        if (onPress)
            onPress();
        // The queued task can outlive this object. The token expires with it, so the task stops
        // before it touches a member.
        std::weak_ptr<bool> alive = alive_;
        executor_.postMain([this, alive] {
            if (alive.lock() && onTrigger)
                onTrigger();
        });
        return HotkeyEventResult::handled;
    });
}

bool HotkeyCenter::registerHotkey() {
    installHandlerOnce();
    // The old registration, held for this same chord, goes first; update works the other way round
    // because it has a working shortcut to protect.
    if (registration_) {
        hotkeys_.unregisterHotkey(*registration_);
        registration_.reset();
    }
    registration_ = hotkeys_.registerHotkey(chord_, HotkeyId{signature, identifier}, summonPress);
    if (!registration_)
        Log::notice("Keys", "The summon shortcut " + displayText().toStdString() +
                                " is taken by another application");
    return registration_.has_value();
}

HotkeyUpdateResult HotkeyCenter::update(uint32_t keyCode, uint32_t modifiers,
                                        const QString& display) {
    installHandlerOnce();
    const HotkeyChord chord{keyCode, modifiers};
    // A chord that is already registered skips the window system, and only its display text is
    // published and saved again. The same chord is tried anew when no registration is held.
    if (!registration_ || chord != chord_) {
        // The old shortcut keeps working until the new one is certain.
        auto fresh = hotkeys_.registerHotkey(chord, HotkeyId{signature, identifier}, summonPress);
        if (!fresh) {
            Log::notice("Keys", "The shortcut " + KeyGlyphs::linuxChord(display).toStdString() +
                                    " is taken by another application; keeping " +
                                    displayText().toStdString());
            return HotkeyUpdateResult::refused;
        }
        if (registration_)
            hotkeys_.unregisterHotkey(*registration_);
        registration_ = fresh;
    }
    // Reached only with a live registration, so a refused chord never gets into the stored
    // settings.
    chord_ = chord;
    displayString.set(display);
    save();
    return HotkeyUpdateResult::registered;
}

void HotkeyCenter::save() {
    defaults_.set("hotkeyKeyCode", qulonglong(chord_.keyCode));
    defaults_.set("hotkeyModifiers", qulonglong(chord_.carbonModifiers));
    defaults_.set("hotkeyDisplay", displayString.get());
}

uint32_t HotkeyCenter::carbonModifiers(Qt::KeyboardModifiers modifiers) {
    return keycode::carbonModifiers(modifiers);
}

// The glyphs come in a fixed order, whatever order the keys were pressed in. Qt's ControlModifier
// gives ⌘ here and MetaModifier gives ⌃, so Ctrl+Shift becomes "⇧⌘".
QString HotkeyCenter::modifierSymbols(Qt::KeyboardModifiers modifiers) {
    QString symbols;
    if (modifiers & Qt::MetaModifier)
        symbols += u'⌃';
    if (modifiers & Qt::AltModifier)
        symbols += u'⌥';
    if (modifiers & Qt::ShiftModifier)
        symbols += u'⇧';
    if (modifiers & Qt::ControlModifier)
        symbols += u'⌘';
    return symbols;
}

// Keys listed here get their glyph even when characters are passed, since Space or Tab would show
// as blank text. Other keys show their characters in upper case, or "?" when there are none.
QString HotkeyCenter::keySymbol(uint32_t keyCode, const QString& charactersIgnoringModifiers) {
    switch (keyCode) {
    case keycode::returnKey:
        return QStringLiteral("↩");
    case keycode::tab:
        return QStringLiteral("⇥");
    case keycode::space:
        return QStringLiteral("␣");
    case keycode::deleteKey:
        return QStringLiteral("⌫");
    case keycode::leftArrow:
        return QStringLiteral("←");
    case keycode::rightArrow:
        return QStringLiteral("→");
    case keycode::downArrow:
        return QStringLiteral("↓");
    case keycode::upArrow:
        return QStringLiteral("↑");
    default:
        return charactersIgnoringModifiers.isEmpty() ? QStringLiteral("?")
                                                     : charactersIgnoringModifiers.toUpper();
    }
}

QString HotkeyCenter::keySymbol(const QKeyEvent& event) {
    const int key = event.key();
    const uint32_t keyCode = keycode::keyCodeForQtKey(key).value_or(keycode::unknown);
    // Qt names printable keys by their character; special keys lie above Unicode.
    QString characters;
    const char32_t c = char32_t(key);
    // Qt::Key_B is 0x42 and gives "B"; Qt::Key_Left is 0x01000012, above the Unicode range, so its
    // characters stay empty and its glyph must come from the key code.
    if (key >= 0x20 && key <= 0x10FFFF && QChar::isPrint(c))
        characters = QString::fromUcs4(&c, 1);
    return keySymbol(keyCode, characters);
}

} // namespace tandle
