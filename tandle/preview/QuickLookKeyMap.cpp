/*
 * Maps a key press to at most one action, comparing the held modifiers exactly, so Ctrl+Shift+E
 * does nothing.
 */
#include "tandle/preview/QuickLookKeyMap.h"

namespace tandle {

QuickLookKeyAction quickLookKeyAction(int key, Qt::KeyboardModifiers modifiers, bool isEditing) {
    // The keypad's Enter counts as Return; the keypad flag itself plays no part.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (isReturn && held == Qt::ControlModifier)
        return isEditing ? QuickLookKeyAction::save : QuickLookKeyAction::none;
    if (key == Qt::Key_Escape && held == Qt::NoModifier)
        return QuickLookKeyAction::cancelOrClose;
    if (key == Qt::Key_E && held == Qt::ControlModifier)
        return QuickLookKeyAction::toggleEditOrAnnotate;
    // Save, Esc and Ctrl+E are decided above because they work during an edit; moving this return
    // below the copy and close tests would take Return, Space and Ctrl+C from the editor.
    if (isEditing)
        return QuickLookKeyAction::none;
    if (isReturn && held == Qt::NoModifier)
        return QuickLookKeyAction::copy;
    if (key == Qt::Key_C && held == Qt::ControlModifier)
        return QuickLookKeyAction::copy;
    if (key == Qt::Key_Space && (held == Qt::NoModifier || held == Qt::AltModifier))
        return QuickLookKeyAction::close;
    return QuickLookKeyAction::none;
}

} // namespace tandle
