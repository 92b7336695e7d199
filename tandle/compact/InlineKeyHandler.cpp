// The compact list's key map. The panel has no text field: every key reaches this map first,
// in three stages (keys decided by their key alone, Command shortcuts, editing and the rest).
#include "tandle/compact/InlineCaretModel.h"

#include "tandle/presentation/ItemActions.h"

namespace tandle {

namespace {

// What typing keeps: letters, numbers, punctuation, symbols and the plain space.
QString typedText(const QString& text) {
    // Walks whole code points, so a character outside the basic plane is tested and kept as one.
    // Control characters, such as the one a tab carries, drop out.
    QString kept;
    for (const char32_t c : text.toUcs4()) {
        const bool keep = c == U' ' || QChar::isLetter(c) || QChar::isNumber(c) ||
                          QChar::isPunct(c) || QChar::isSymbol(c);
        if (keep)
            kept += QString::fromUcs4(&c, 1);
    }
    return kept;
}

// The query without its last word: trimmed of spaces and tabs, cut before its last space.
std::string withoutLastWord(const std::string& query) {
    // A query of only spaces and tabs has no word to keep and becomes empty.
    const auto first = query.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = query.find_last_not_of(" \t");
    // "foo bar " is trimmed to "foo bar", its last space is at 3, and "foo" remains. A single word
    // has no space left and gives an empty query.
    const std::string trimmed = query.substr(first, last - first + 1);
    const auto space = trimmed.rfind(' ');
    return space == std::string::npos ? std::string() : trimmed.substr(0, space);
}

} // namespace

QString InlineCaretModel::pastedQueryText(const QString& clipboard) {
    // A huge clipboard text would make every later key re-run a search over it.
    QString text = clipboard.left(pastedQueryLimit);
    // The cut counts UTF-16 units and can fall inside a surrogate pair; the stray first half is
    // dropped.
    if (text.size() == pastedQueryLimit && text.back().isHighSurrogate())
        text.chop(1);
    // The query is one line, so line breaks turn into spaces, and a Windows line break into two.
    // Trimming comes last so that a break at either end leaves nothing behind: "foo\n" becomes
    // "foo".
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// The lambda moves from a local by reference, so it relies on update running it before returning.
void InlineCaretModel::setQuery(std::string query) {
    // Every change of the query from the keyboard puts the highlight on the first row.
    update([&query](InlineCaretState& s) {
        s.searchQuery = std::move(query);
        s.isSearchSelected = false;
        s.selectedIndex = 0;
    });
}

// Each press undoes one layer, in this order: the selection of the query, the query itself, the
// staged clips, and last the panel. With a selected query the first press therefore only deselects
// it, and the text stays until the next one.
void InlineCaretModel::escape() {
    if (state_.isSearchSelected)
        update([](InlineCaretState& s) { s.isSearchSelected = false; });
    else if (!state_.searchQuery.empty())
        setQuery({});
    else if (state_.isStagingMode())
        clearStaged();
    else if (onDismiss_)
        onDismiss_();
}

// Returns true when the key is used up and false when it may go on to other handlers. Keys in the
// switch are settled whatever other modifiers are held, which is why Command with an arrow is
// treated here and not in handleCommandKey.
bool InlineCaretModel::handleKey(const KeyChord& chord, const QString& text) {
    const bool shifted = chord.has(KeyChord::shift);
    const bool queryEmpty = state_.searchQuery.empty();
    switch (chord.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift is tested first, so it starts a paste stack even while clips are staged.
        if (shifted)
            startPasteStack(false);
        else if (state_.isStagingMode())
            pasteAllStaged();
        else
            confirm();
        return true;
    case Qt::Key_Escape:
        escape();
        return true;
    case Qt::Key_Tab:
        cycleCategory(!shifted);
        return true;
    case Qt::Key_Home:
        jumpTop(shifted);
        return true;
    case Qt::Key_End:
        jumpBottom(shifted);
        return true;
    case Qt::Key_PageUp:
        moveSelection(-5, shifted);
        return true;
    case Qt::Key_PageDown:
        moveSelection(5, shifted);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = chord.key == Qt::Key_Down;
        // Command wins over Option when both are held: the jump goes to the end of the list, not
        // five rows.
        if (chord.has(KeyChord::command)) {
            down ? jumpBottom(shifted) : jumpTop(shifted);
            return true;
        }
        const int step = chord.has(KeyChord::option) ? 5 : 1;
        moveSelection(down ? step : -step, shifted);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        // An arrow first drops the selection of the query and does nothing else; only with no
        // selection and an empty query does it change the category, Right going forward.
        if (state_.isSearchSelected) {
            update([](InlineCaretState& s) { s.isSearchSelected = false; });
            return true;
        }
        if (queryEmpty) {
            cycleCategory(chord.key == Qt::Key_Right);
            return true;
        }
        // Over a typed query the arrows edit nothing and go on up the chain.
        return false;
    default:
        break;
    }
    // A Command chord that is not taken here still reaches the editing stage, which handles
    // Command with a digit and refuses to type the rest.
    if (chord.has(KeyChord::command) && handleCommandKey(chord))
        return true;
    return handleEditingKey(chord, text);
}

bool InlineCaretModel::handleCommandKey(const KeyChord& chord) {
    const std::optional<char> letter = chord.letter();
    // A chord without a letter becomes 0 and matches no case, so the comma and Backspace are
    // compared by key after the switch.
    switch (letter.value_or(0)) {
    case 'k':
        toggleSelection();
        return true;
    case 'a':
        // Over a typed query outside staging this selects the query text; otherwise it selects
        // clips.
        if (state_.searchQuery.empty() || state_.isStagingMode())
            selectAll();
        else
            update([](InlineCaretState& s) { s.isSearchSelected = true; });
        return true;
    case 'd':
        clearStaged();
        return true;
    case 's':
        startPasteStack(false);
        return true;
    case 'l':
        startPasteStack(true);
        return true;
    case 'v':
        // The clipboard is read without blocking; an empty one changes nothing.
        if (services_.readClipboardText) {
            // The answer may arrive after the model is gone. The callback holds only a weak
            // reference to the flag and touches the model only while the flag exists and is true.
            std::weak_ptr<bool> alive = alive_;
            services_.readClipboardText([this, alive](const std::optional<QString>& text) {
                if (auto a = alive.lock(); a && *a)
                    pasteIntoQuery(text);
            });
            return true;
        }
        return false;
    case 'c':
        if (state_.isSearchSelected && !state_.searchQuery.empty()) {
            // Past the monitor on purpose: the query is recorded like an outside copy.
            if (services_.writeClipboardText)
                services_.writeClipboardText(QString::fromStdString(state_.searchQuery));
        } else {
            copyItem();
        }
        return true;
    case 'p':
        toggleFavorite();
        return true;
    case 'e':
        // A highlighted item uses up the key even when it is neither image nor text and nothing
        // opens.
        if (const std::optional<ClipboardItem> item = highlightedItem()) {
            if (item->kind == ItemKind::image)
                annotateImage(*item);
            else if (item->kind == ItemKind::text)
                editText(*item);
            return true;
        }
        break;
    case 'w':
        // With no preview open the key is left unhandled.
        if (actions_.windows().isPreviewVisible()) {
            actions_.windows().closePreview();
            return true;
        }
        break;
    default:
        break;
    }
    if (chord.key == Qt::Key_Comma) {
        openSettings();
        return true;
    }
    if (chord.key == Qt::Key_Backspace) {
        // Staged clips go before the query, the reverse of escape: with both present the query
        // stays. The highlighted item is deleted only when there is neither.
        if (state_.isStagingMode())
            deleteStaged();
        else if (!state_.searchQuery.empty())
            setQuery({});
        else
            deleteItem();
        return true;
    }
    return false;
}

// The order matters: the Option and Command forms are tested before plain Backspace and typing,
// which would otherwise take the same keys.
bool InlineCaretModel::handleEditingKey(const KeyChord& chord, const QString& text) {
    // Used up even on an empty query, unlike plain Backspace below.
    if (chord.has(KeyChord::option) && chord.key == Qt::Key_Backspace) {
        if (!state_.searchQuery.empty())
            setQuery(withoutLastWord(state_.searchQuery));
        return true;
    }
    if (chord.has(KeyChord::command) && !chord.has(KeyChord::control)) {
        // Digits count from one and rows from zero, so 1 picks index 0. Zero is not a shortcut and
        // falls through.
        if (const std::optional<int> digit = chord.digit(); digit && *digit >= 1) {
            quickSelect(*digit - 1);
            return true;
        }
    }
    if (chord.key == Qt::Key_Backspace) {
        // A selected query is deleted as a whole, as in a text field.
        if (state_.isSearchSelected) {
            setQuery({});
            return true;
        }
        if (state_.searchQuery.empty())
            return false;
        QString query = QString::fromStdString(state_.searchQuery);
        // One character, a surrogate pair as one.
        query.chop(query.size() >= 2 && query.back().isLowSurrogate() ? 2 : 1);
        setQuery(query.toStdString());
        return true;
    }
    // Over a typed query a plain space is text and falls through to typing; Option makes it a
    // preview there too.
    if (chord.key == Qt::Key_Space && (state_.searchQuery.empty() || chord.has(KeyChord::option))) {
        quickLook();
        return true;
    }
    // Command and Control chords can carry text, which must not end up in the query.
    if (text.isEmpty() || chord.has(KeyChord::command) || chord.has(KeyChord::control))
        return false;
    const QString kept = typedText(text);
    if (kept.isEmpty())
        return false;
    // Typing over a selected query replaces it, otherwise it appends: "ab" and then "c" gives "c"
    // or "abc".
    const std::string typed = kept.toStdString();
    setQuery(state_.isSearchSelected ? typed : state_.searchQuery + typed);
    return true;
}

// Runs when the clipboard answer arrives, so it reads the query and its selection as they are
// then, not as they were at the key press.
void InlineCaretModel::pasteIntoQuery(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return;
    const std::string pasted = pastedQueryText(*text).toStdString();
    setQuery(state_.isSearchSelected ? pasted : state_.searchQuery + pasted);
}

} // namespace tandle
