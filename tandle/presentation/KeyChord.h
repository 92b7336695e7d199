#pragma once

#include <QKeySequence>
#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace tandle {

// One key press as the key maps read it: the key, the held modifiers under their Mac names and
// whether it is an auto-repeat. Modifiers follow the desktop rule: command is Ctrl, control is
// Super, option is Alt. Letters and digits are matched by key, never by text(), since Ctrl turns
// a letter's text into a control character.
struct KeyChord {
    enum Modifier : unsigned { shift = 1, control = 2, option = 4, command = 8 };

    Qt::Key key = Qt::Key_unknown;
    unsigned modifiers = 0;
    bool isRepeat = false;

    static KeyChord from(const QKeyEvent& event);
    static KeyChord of(Qt::Key key, unsigned modifiers = 0, bool isRepeat = false) {
        return KeyChord{key, modifiers, isRepeat};
    }

    bool has(Modifier m) const { return (modifiers & m) != 0; }
    bool hasNoModifiers() const { return modifiers == 0; }
    bool hasOnly(unsigned m) const { return modifiers == m; }
    // Return or the keypad's Enter.
    bool isReturn() const { return key == Qt::Key_Return || key == Qt::Key_Enter; }
    bool isArrow() const;
    // 0 to 9 for the digit keys of the main row or the keypad, nothing otherwise.
    std::optional<int> digit() const;
    // 'a' to 'z' for the letter keys, whatever the modifiers.
    std::optional<char> letter() const;

    // The Qt sequence of this chord, for menus and shortcuts.
    QKeySequence sequence() const;
    // "Ctrl+Shift+K" and so on.
    QString text() const;

    friend bool operator==(const KeyChord& a, const KeyChord& b) {
        return a.key == b.key && a.modifiers == b.modifiers && a.isRepeat == b.isRepeat;
    }
    friend bool operator!=(const KeyChord& a, const KeyChord& b) { return !(a == b); }
};

// A modifier key pressed alone: no key to act on, it only changes the next one.
bool isModifierKey(int key);

} // namespace tandle
