#pragma once

#include <Qt>

namespace tandle {

// What a key press does in the preview window. While editing, Return, Space, Alt+Space and
// Ctrl+C reach the editor as typing; Ctrl+W is the panel's own.
enum class QuickLookKeyAction {
    none,
    copy,                 // Return, Ctrl+C
    toggleEditOrAnnotate, // Ctrl+E
    close,                // Space, Alt+Space
    cancelOrClose,        // Esc
    save,                 // Ctrl+Return, in edit mode
};

QuickLookKeyAction quickLookKeyAction(int key, Qt::KeyboardModifiers modifiers, bool isEditing);

} // namespace tandle
