/*
 * Checks the editor's key bindings as one table, with no window involved. Each row gives a key
 * press and the editor's state, then the outcome expected from AnnotatorKeyMap::keyAction and from
 * shortcutAction for that same press. stateOf() turns flag letters into the state and describe()
 * turns an action into a short string, so rows and failures read as text. The two outcomes are
 * separate columns because the layers often differ: a tool letter acts only in the handler, while
 * Ctrl+Z acts in both.
 */
#include "tandle/annotation/AnnotatorKeyMap.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;

namespace {

// "tool:rectangle", "undo", "nudge:0,-10", "none" (taken, nothing happens) or "pass".
QString describe(const std::optional<AnnotatorKeyAction>& action) {
    using Command = AnnotatorKeyAction::Command;
    // Has to come before the switch, which dereferences the optional.
    if (!action)
        return QStringLiteral("pass");
    switch (action->command) {
    case Command::none:
        return QStringLiteral("none");
    case Command::setTool:
        // The length is passed along with the pointer, so the text needs no terminating zero.
        return QStringLiteral("tool:") +
               QString::fromUtf8(rawValue(action->tool).data(), int(rawValue(action->tool).size()));
    case Command::undo:
        return QStringLiteral("undo");
    case Command::redo:
        return QStringLiteral("redo");
    case Command::deleteSelected:
        return QStringLiteral("delete");
    case Command::applyCrop:
        return QStringLiteral("applyCrop");
    case Command::doneAndCopy:
        return QStringLiteral("doneAndCopy");
    case Command::cancelCrop:
        return QStringLiteral("cancelCrop");
    case Command::clearSelection:
        return QStringLiteral("clearSelection");
    case Command::nudge:
        // Whole steps print without a decimal point, so a dy of 10 gives "nudge:0,10".
        return QStringLiteral("nudge:%1,%2").arg(action->dx).arg(action->dy);
    }
    // The switch has no default, so a compiler that warns about unhandled enum values points out a
    // new command. Until it gets a case it reads "?", which matches no row.
    return QStringLiteral("?");
}

// "e" editing text, "s" a selection, "c" a crop box.
AnnotatorKeyState stateOf(const QString& flags) {
    // The members are filled by position: editing, selection, crop. "es" gives true, true, false,
    // and an empty string gives three times false.
    return {flags.contains('e'), flags.contains('s'), flags.contains('c')};
}

constexpr auto ctrl = Qt::ControlModifier;
constexpr auto shift = Qt::ShiftModifier;

} // namespace

class AnnotatorKeyMapTest : public QObject {
    Q_OBJECT

private slots:
    void theEditorsKeyTable_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("handler");  // the focused editor's key handler
        QTest::addColumn<QString>("shortcut"); // the window-wide shortcut layer

        // The values must be streamed in the order the columns were added above, with matching
        // types; modifiers travel as an int and are turned back into flags in the test.
        const auto row = [](const char* name, int key, const QString& text, int modifiers,
                            bool repeat, const char* state, const char* handler,
                            const char* shortcut) {
            QTest::newRow(name) << key << text << modifiers << repeat << QString(state)
                                << QString(handler) << QString(shortcut);
        };
        // Tool letters: no modifier at all, press and auto-repeat.
        row("v select", Qt::Key_V, "v", 0, false, "", "tool:select", "pass");
        row("a arrow", Qt::Key_A, "a", 0, false, "", "tool:arrow", "pass");
        row("r rectangle", Qt::Key_R, "r", 0, false, "", "tool:rectangle", "pass");
        row("o oval", Qt::Key_O, "o", 0, false, "", "tool:oval", "pass");
        row("b blur", Qt::Key_B, "b", 0, false, "", "tool:blur", "pass");
        row("s step badge", Qt::Key_S, "s", 0, false, "", "tool:stepBadge", "pass");
        row("t text", Qt::Key_T, "t", 0, false, "", "tool:text", "pass");
        row("d pen", Qt::Key_D, "d", 0, false, "", "tool:pen", "pass");
        row("h highlighter", Qt::Key_H, "h", 0, false, "", "tool:highlighter", "pass");
        row("c crop", Qt::Key_C, "c", 0, false, "", "tool:crop", "pass");
        row("auto-repeated letter", Qt::Key_R, "r", 0, true, "", "tool:rectangle", "pass");
        row("letter over a selection and crop", Qt::Key_O, "o", 0, false, "sc", "tool:oval",
            "pass");
        row("shifted R passes on", Qt::Key_R, "R", shift, false, "", "pass", "pass");
        // With Caps Lock there is no modifier to see, only the capital in the text, so this row
        // fails if letters are matched by key code or regardless of case.
        row("caps-lock R passes on", Qt::Key_R, "R", 0, false, "", "pass", "pass");
        row("ctrl r passes on", Qt::Key_R, "r", ctrl, false, "", "pass", "pass");
        row("alt r passes on", Qt::Key_R, QString(), Qt::AltModifier, false, "", "pass", "pass");
        row("p has no tool", Qt::Key_P, "p", 0, false, "", "pass", "pass");
        // The text is a Cyrillic letter that only looks like the Latin p of the row above.
        row("non-Latin letter", Qt::Key_unknown, "р", 0, false, "", "pass", "pass");
        row("letter while typing", Qt::Key_R, "r", 0, false, "e", "pass", "pass");
        // Undo and redo.
        row("ctrl z undoes", Qt::Key_Z, "\x1a", ctrl, false, "", "undo", "undo");
        row("ctrl shift z redoes", Qt::Key_Z, "\x1a", ctrl | shift, false, "", "redo", "redo");
        // The handler puts up with the extra Alt, while the shortcut layer wants exactly Ctrl or
        // Ctrl+Shift.
        row("ctrl alt z undoes in the handler", Qt::Key_Z, "", ctrl | Qt::AltModifier, false, "",
            "undo", "pass");
        row("auto-repeated ctrl z", Qt::Key_Z, "\x1a", ctrl, true, "", "undo", "undo");
        row("z alone does nothing", Qt::Key_Z, "z", 0, false, "", "pass", "pass");
        row("ctrl z while typing", Qt::Key_Z, "\x1a", ctrl, false, "e", "pass", "pass");
        // Delete keys.
        row("backspace deletes the selection", Qt::Key_Backspace, "\b", 0, false, "s", "delete",
            "delete");
        row("delete deletes the selection", Qt::Key_Delete, "\x7f", 0, false, "s", "delete",
            "delete");
        // Shift splits the layers in the same way: the handler ignores it and the shortcut wants a
        // bare Delete.
        row("shift delete in the handler only", Qt::Key_Delete, "\x7f", shift, false, "s", "delete",
            "pass");
        row("backspace with nothing selected", Qt::Key_Backspace, "\b", 0, false, "", "pass",
            "pass");
        // A repeat that carries only the key code is refused by the handler but taken by the
        // shortcut layer. The next row is the reverse: the character U+007F is enough for the
        // handler, repeated or not, and means nothing to the shortcut layer without its key code.
        row("auto-repeated backspace key", Qt::Key_Backspace, "", 0, true, "s", "pass", "delete");
        row("auto-repeated U+007F character", Qt::Key_unknown, "\x7f", 0, true, "s", "delete",
            "pass");
        row("backspace while typing", Qt::Key_Backspace, "\b", 0, false, "es", "pass", "pass");
        // Return.
        row("return applies a crop box", Qt::Key_Return, "\r", 0, false, "c", "applyCrop", "pass");
        // Enter on the number pad arrives with KeypadModifier set, which must not stop it.
        row("enter applies a crop box", Qt::Key_Enter, "\r", Qt::KeypadModifier, false, "c",
            "applyCrop", "pass");
        // An open crop box comes before copying: Ctrl+Return applies the crop here and copies only
        // in the next row, where no box is open.
        row("ctrl return over a crop box", Qt::Key_Return, "\r", ctrl, false, "c", "applyCrop",
            "pass");
        row("ctrl return copies", Qt::Key_Return, "\r", ctrl, false, "", "doneAndCopy", "pass");
        row("return alone does nothing", Qt::Key_Return, "\r", 0, false, "s", "pass", "pass");
        // As with U+007F, the character alone counts, even repeated, while a repeated Return key
        // without text passes on.
        row("U+0003 character over a crop box", Qt::Key_unknown, QString(QChar(3)), 0, true, "c",
            "applyCrop", "pass");
        row("auto-repeated return key", Qt::Key_Return, "", 0, true, "c", "pass", "pass");
        row("return while typing", Qt::Key_Return, "\r", 0, false, "ec", "pass", "pass");
        // Escape.
        row("escape cancels the crop box", Qt::Key_Escape, "\x1b", 0, false, "sc", "cancelCrop",
            "pass");
        // In the row above both a selection and a crop box exist and only the crop is cancelled;
        // this is the state the next Escape would then find.
        row("escape clears the selection", Qt::Key_Escape, "\x1b", 0, false, "s", "clearSelection",
            "pass");
        // "none" differs from "pass": the key counts as handled, so it is not offered further.
        row("escape with nothing is taken", Qt::Key_Escape, "\x1b", 0, false, "", "none", "pass");
        row("escape while typing", Qt::Key_Escape, "\x1b", 0, false, "es", "pass", "pass");
        // Arrows nudge a selection, on press only.
        row("up", Qt::Key_Up, "", 0, false, "s", "nudge:0,-1", "pass");
        // The y axis points down, so Up is negative and Down positive. Shift makes the step 10
        // instead of 1, and Ctrl changes nothing.
        row("down", Qt::Key_Down, "", 0, false, "s", "nudge:0,1", "pass");
        row("left", Qt::Key_Left, "", 0, false, "s", "nudge:-1,0", "pass");
        row("right", Qt::Key_Right, "", 0, false, "s", "nudge:1,0", "pass");
        row("shift down", Qt::Key_Down, "", shift, false, "s", "nudge:0,10", "pass");
        row("ctrl left ignores ctrl", Qt::Key_Left, "", ctrl, false, "s", "nudge:-1,0", "pass");
        row("auto-repeated arrow", Qt::Key_Up, "", 0, true, "s", "pass", "pass");
        row("arrow with nothing selected", Qt::Key_Up, "", 0, false, "", "pass", "pass");
        row("arrow while typing", Qt::Key_Up, "", 0, false, "es", "pass", "pass");
        row("another key", Qt::Key_F5, "", 0, false, "s", "pass", "pass");
    }
    void theEditorsKeyTable() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(QString, state);
        QFETCH(QString, handler);
        QFETCH(QString, shortcut);
        const AnnotatorKey k{key, text, Qt::KeyboardModifiers(modifiers), repeat};
        // A mismatch here ends the row, so a wrong shortcut outcome shows up only once the
        // handler's is right.
        QCOMPARE(describe(AnnotatorKeyMap::keyAction(k, stateOf(state))), handler);
        QCOMPARE(describe(AnnotatorKeyMap::shortcutAction(k, stateOf(state))), shortcut);
    }
};

// The key map works on plain values, so no GUI application is needed.
TANDLE_QTEST_GUILESS_MAIN(AnnotatorKeyMapTest);
#include "AnnotatorKeyMapTest.moc"
