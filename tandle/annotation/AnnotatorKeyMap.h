#pragma once

#include "core/annotation/AnnotationTool.h"

#include <QString>
#include <Qt>

#include <optional>

namespace tandle {

// One key press as the editor sees it. Ctrl stands in for Command.
struct AnnotatorKey {
    int key = 0; // Qt::Key
    QString text;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
};

// What the editor's state decides about a key.
struct AnnotatorKeyState {
    bool isEditingText = false;
    bool hasSelection = false;
    bool hasCropBox = false;
};

// What a key does to the editor. `none` is a key that is taken but changes nothing.
struct AnnotatorKeyAction {
    enum class Command {
        none,
        setTool,
        undo,
        redo,
        deleteSelected,
        applyCrop,
        doneAndCopy,
        cancelCrop,
        clearSelection,
        nudge,
    };
    Command command = Command::none;
    AnnotationTool tool = AnnotationTool::select;
    double dx = 0;
    double dy = 0;

    friend bool operator==(const AnnotatorKeyAction&, const AnnotatorKeyAction&) = default;
};

namespace AnnotatorKeyMap {

// The tool of a letter typed without modifiers (compared in lower case); pixelate has none.
std::optional<AnnotationTool> toolForLetter(const QString& text);

// The key handlers of the focused editor: the action, or none when the key passes on (always
// while a callout is typed).
std::optional<AnnotatorKeyAction> keyAction(const AnnotatorKey& key,
                                            const AnnotatorKeyState& state);

// The window-wide shortcuts (undo, redo and the two delete keys) that work wherever the focus
// is; none when the key is no such shortcut or does nothing now.
std::optional<AnnotatorKeyAction> shortcutAction(const AnnotatorKey& key,
                                                 const AnnotatorKeyState& state);

} // namespace AnnotatorKeyMap

} // namespace tandle
