#pragma once

#include <QStringList>

class QWidget;

namespace tandle::test {

// What a window shows in words, read through its widgets and what they draw; each finding is
// "<widget>: <text>".
struct WindowTexts {
    // Texts of buttons, check boxes, actions and menu entries, tabs, group boxes and menus in
    // which Qt reads an "&" as a mnemonic (one not doubled).
    static QStringList mnemonics(QWidget& window);
    // Texts held or drawn anywhere in the window that carry a macOS key glyph (⌘ ⌥ ⌃ ⇧) or a
    // macOS application or place name, and symbols that draw a macOS key.
    static QStringList macWords(QWidget& window);
    // Texts held or drawn anywhere in the window that name the product in lower case in a
    // sentence ("Launch tandle at login"); file names, paths, links and quoted data do not count.
    static QStringList lowerCaseNames(QWidget& window);

    static bool hasMnemonic(const QString& controlText);
    // The macOS glyph or name `text` carries; empty for none.
    static QString macWordIn(const QString& text);
    static bool namesProductInLowerCase(const QString& text);
};

} // namespace tandle::test
