#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/support/Published.h"

#include <QString>

namespace tandle {

// The one place where the key glyphs and Mac place names of the product's texts become what a
// Linux desktop shows: "⌘B" reads "Ctrl+B", "⌃V" reads "Super+V", "⇧↑" reads "Shift+Up",
// "Reveal in Finder" reads "Reveal in File Manager", "Open Notes" reads "Open in Text Editor",
// "Quick Look" reads "Preview", the menu bar reads the panel, screenshots are saved to
// ~/Pictures/Screenshots rather than the Desktop.
// Stored texts keep the glyph form.
class KeyGlyphs {
public:
    // Every chord and place name inside a text, the rest unchanged.
    static QString linuxText(const QString& text);
    // One chord as recorded ("⌃⌥⇧⌘K"); modifiers come out as Ctrl, Alt, Shift, Super.
    static QString linuxChord(const QString& chord);
};

} // namespace tandle
