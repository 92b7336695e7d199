/*
 * Translates a key press and a snapshot of the editor's state into a command, without carrying it
 * out. keyAction knows the full set of keys, and its order of tests decides which meaning wins;
 * shortcutAction covers undo, redo and delete with exact modifiers. Both give no action while text
 * is being edited, so that typing a letter or Backspace does not act on the drawing. An empty
 * result differs from Command::none, which is an action that changes nothing.
 */
#include "tandle/annotation/AnnotatorKeyMap.h"

#include <array>
#include <utility>

namespace tandle::AnnotatorKeyMap {

namespace {

using Command = AnnotatorKeyAction::Command;

constexpr double nudgeStep = 1;
constexpr double shiftNudgeStep = 10;

// Modifiers that count as "held"; the keypad flag is where the key sits, not a modifier.
Qt::KeyboardModifiers held(Qt::KeyboardModifiers modifiers) {
    // Without this, arrows, digits or Delete from the keypad would fail comparisons with
    // NoModifier.
    return modifiers & ~Qt::KeypadModifier;
}

bool hasCommand(const AnnotatorKey& key) {
    return key.modifiers.testFlag(Qt::ControlModifier);
}

// The remaining fields keep their defaults; setTool and nudge fill in the tool or the distances
// afterwards.
AnnotatorKeyAction act(Command command) {
    AnnotatorKeyAction action;
    action.command = command;
    return action;
}

// Backspace (the Mac's Delete) and Delete (Forward Delete) on press, or their characters.
bool isDeleteKey(const AnnotatorKey& key) {
    if (key.key == Qt::Key_Backspace || key.key == Qt::Key_Delete)
        return !key.autoRepeat;
    return key.text == QChar(0x7F) || key.text == QChar(0x08);
}

bool isReturnKey(const AnnotatorKey& key) {
    if (key.key == Qt::Key_Return || key.key == Qt::Key_Enter)
        return !key.autoRepeat;
    return key.text == QChar('\r') || key.text == QChar('\n') || key.text == QChar(0x03);
}

std::optional<std::pair<double, double>> arrowDirection(int key) {
    switch (key) {
    case Qt::Key_Up:
        // Y grows downwards, so up is negative.
        return std::pair(0.0, -1.0);
    case Qt::Key_Down:
        return std::pair(0.0, 1.0);
    case Qt::Key_Left:
        return std::pair(-1.0, 0.0);
    case Qt::Key_Right:
        return std::pair(1.0, 0.0);
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<AnnotationTool> toolForLetter(const QString& text) {
    static constexpr std::array<std::pair<char, AnnotationTool>, 10> letters{{
        {'v', AnnotationTool::select},
        {'a', AnnotationTool::arrow},
        {'r', AnnotationTool::rectangle},
        {'o', AnnotationTool::oval},
        {'b', AnnotationTool::blur},
        {'s', AnnotationTool::stepBadge},
        {'t', AnnotationTool::text},
        {'d', AnnotationTool::pen},
        {'h', AnnotationTool::highlighter},
        {'c', AnnotationTool::crop},
    }};
    // Also turns away empty text, which keys such as the arrows produce, before front() is called
    // on it.
    if (text.size() != 1)
        return std::nullopt;
    const QChar letter = text.front().toLower();
    for (const auto& [c, tool] : letters)
        if (letter == QLatin1Char(c))
            return tool;
    return std::nullopt;
}

std::optional<AnnotatorKeyAction> keyAction(const AnnotatorKey& key,
                                            const AnnotatorKeyState& state) {
    if (state.isEditingText)
        return std::nullopt;
    // Qt reports no Caps Lock modifier: an upper-case letter without Shift is Caps Lock held.
    if (held(key.modifiers) == Qt::NoModifier && key.text == key.text.toLower()) {
        if (const auto tool = toolForLetter(key.text)) {
            AnnotatorKeyAction action = act(Command::setTool);
            action.tool = *tool;
            return action;
        }
    }
    // Other modifiers are not looked at, and repeats count: holding Ctrl+Z keeps undoing.
    if (key.key == Qt::Key_Z && hasCommand(key))
        return act(key.modifiers.testFlag(Qt::ShiftModifier) ? Command::redo : Command::undo);
    if (isDeleteKey(key))
        return state.hasSelection ? std::optional(act(Command::deleteSelected)) : std::nullopt;
    if (isReturnKey(key)) {
        // An open crop box takes Return first, with or without Control; done and copy is reached
        // when there is none.
        if (state.hasCropBox)
            return act(Command::applyCrop);
        return hasCommand(key) ? std::optional(act(Command::doneAndCopy)) : std::nullopt;
    }
    if (key.key == Qt::Key_Escape) {
        if (key.autoRepeat)
            return std::nullopt;
        // Escape backs out one layer at a time: the crop box, then the selection. With neither it
        // still returns an action, Command::none, rather than an empty result.
        if (state.hasCropBox)
            return act(Command::cancelCrop);
        return act(state.hasSelection ? Command::clearSelection : Command::none);
    }
    if (const auto direction = arrowDirection(key.key)) {
        // One press moves the selection one step, and holding the key does not go on moving it.
        // Shift+Left gives dx = -10 and dy = 0.
        if (key.autoRepeat || !state.hasSelection)
            return std::nullopt;
        const double step = key.modifiers.testFlag(Qt::ShiftModifier) ? shiftNudgeStep : nudgeStep;
        AnnotatorKeyAction action = act(Command::nudge);
        action.dx = direction->first * step;
        action.dy = direction->second * step;
        return action;
    }
    return std::nullopt;
}

std::optional<AnnotatorKeyAction> shortcutAction(const AnnotatorKey& key,
                                                 const AnnotatorKeyState& state) {
    if (state.isEditingText)
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = held(key.modifiers);
    // The modifiers must match exactly, so Ctrl+Alt+Z is undo in keyAction but nothing here.
    if (key.key == Qt::Key_Z && modifiers == Qt::ControlModifier)
        return act(Command::undo);
    if (key.key == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return act(Command::redo);
    if ((key.key == Qt::Key_Backspace || key.key == Qt::Key_Delete) && modifiers == Qt::NoModifier)
        return state.hasSelection ? std::optional(act(Command::deleteSelected)) : std::nullopt;
    // Return and Escape belong to the crop controls' Apply and Cancel and the editor's keys.
    return std::nullopt;
}

} // namespace tandle::AnnotatorKeyMap
