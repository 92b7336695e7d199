/*
 * Turns a Qt key event into a chord of key, modifier bits and repeat flag, and a chord back into a
 * Qt key sequence. from() and sequence() map the modifiers in opposite directions, so a change to
 * one pairing must be made in both.
 */
#include "tandle/presentation/KeyChord.h"

#include <QKeyEvent>

namespace tandle {

KeyChord KeyChord::from(const QKeyEvent& event) {
    const Qt::KeyboardModifiers m = event.modifiers();
    KeyChord chord;
    chord.key = static_cast<Qt::Key>(event.key());
    chord.isRepeat = event.isAutoRepeat();
    if (m & Qt::ShiftModifier)
        chord.modifiers |= shift;
    if (m & Qt::MetaModifier)
        chord.modifiers |= control;
    if (m & Qt::AltModifier)
        chord.modifiers |= option;
    if (m & Qt::ControlModifier)
        chord.modifiers |= command;
    // Qt reports Shift+Tab as its own key; the maps know it as Tab with Shift.
    if (chord.key == Qt::Key_Backtab) {
        // Rewritten to Tab with the shift bit, the chord equals of(Qt::Key_Tab, shift), and
        // sequence() gives Shift+Tab for it.
        chord.key = Qt::Key_Tab;
        chord.modifiers |= shift;
    }
    return chord;
}

bool KeyChord::isArrow() const {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

std::optional<int> KeyChord::digit() const {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return std::nullopt;
}

std::optional<char> KeyChord::letter() const {
    // Counted from A: Key_C is 2 past Key_A and gives 'c'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<char>('a' + (key - Qt::Key_A));
    return std::nullopt;
}

QKeySequence KeyChord::sequence() const {
    Qt::KeyboardModifiers m;
    if (has(shift))
        m |= Qt::ShiftModifier;
    if (has(control))
        m |= Qt::MetaModifier;
    if (has(option))
        m |= Qt::AltModifier;
    if (has(command))
        m |= Qt::ControlModifier;
    // The repeat flag has no place in a key sequence, so a held key and a fresh press give the
    // same one.
    return QKeySequence(QKeyCombination(m, key));
}

QString KeyChord::text() const {
    return sequence().toString(QKeySequence::PortableText);
}

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace tandle
