// The popover's keyboard map: the hidden shortcuts, the road of a key and the Escape cascade.
#include "tandle/popover/PopoverModel.h"

#include "core/store/HistoryStore.h"
#include "core/text/SmartDetector.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"

#include <QUrl>

namespace tandle {

// The coordinator is asked first, so a plain Left or Right changes the category whenever its query
// is empty or a row is selected. An arrow it declines, such as Left with "ab" typed and no row
// selected, goes on through the rest of the map.
bool PopoverModel::handleKey(const KeyChord& chord) {
    if (coordinator_->handleKey(chord))
        return true;
    return handleKeyAfterPanel(chord);
}

// The steps stand in order of precedence and the first to return true ends the walk. Shortcuts
// come before the search field, so a chord such as Command+L is not offered to the field unless
// handleShortcut declines it. Escape is consumed here whatever handleEscape finds to close.
bool PopoverModel::handleKeyAfterPanel(const KeyChord& chord) {
    if (handleShortcut(chord))
        return true;
    if (state_.isSearchFocused && handleSearchFieldKey(chord))
        return true;
    if (chord.key == Qt::Key_Escape) {
        handleEscape();
        return true;
    }
    // With the focus in the search field the arrows it passes on move its caret instead.
    if (!state_.isSearchFocused && chord.isArrow()) {
        // The last arm means Right by elimination, which relies on isArrow() admitting no key
        // beyond the four arrows.
        const MoveDirection direction = chord.key == Qt::Key_Up     ? MoveDirection::up
                                        : chord.key == Qt::Key_Down ? MoveDirection::down
                                        : chord.key == Qt::Key_Left ? MoveDirection::left
                                                                    : MoveDirection::right;
        moveSelection(direction, chord.has(KeyChord::shift));
        return true;
    }
    return false;
}

// Each block wants its exact set of modifiers, so Command+Shift+P matches none and is passed on.
// True means the key is used up, even when the action finds no target to work on; L and A return
// false when their condition fails, which leaves the key to the later steps.
bool PopoverModel::handleShortcut(const KeyChord& chord) {
    if (chord.hasOnly(KeyChord::command)) {
        switch (chord.key) {
        case Qt::Key_F:
            focusSearch();
            return true;
        case Qt::Key_BracketLeft:
            cycleCategoryByKey(false);
            return true;
        case Qt::Key_BracketRight:
            cycleCategoryByKey(true);
            return true;
        case Qt::Key_P:
            toggleFavoriteOfTarget();
            return true;
        case Qt::Key_O:
            openURLOfTarget();
            return true;
        case Qt::Key_E:
            editTarget();
            return true;
        case Qt::Key_W:
            closePreview();
            return true;
        case Qt::Key_K:
            stageHighlighted(false);
            return true;
        case Qt::Key_L:
            if (state_.staging.isEmpty())
                return false;
            togglePasteStackLoops();
            return true;
        case Qt::Key_A:
            if (!state_.isSelecting)
                return false;
            checkEveryItem();
            return true;
        default:
            return false;
        }
    }
    if (chord.hasOnly(KeyChord::option)) {
        if (chord.key == Qt::Key_Space) {
            togglePreviewOfTarget();
            return true;
        }
        if (chord.key == Qt::Key_T) {
            toggleTransformOfTarget();
            return true;
        }
        return false;
    }
    if (chord.hasOnly(KeyChord::command | KeyChord::shift) && chord.key == Qt::Key_K) {
        stageHighlighted(true);
        return true;
    }
    // With nothing staged, Shift+Return is not a shortcut and falls through to the search field's
    // own handling.
    if (chord.hasOnly(KeyChord::shift) && chord.isReturn() && !state_.staging.isEmpty()) {
        startPasteStack();
        return true;
    }
    return false;
}

// Shift is captured when the callbacks are built, so a set fits one key press and
// handleSearchFieldKey builds a new one each time. The lambdas hold a bare `this` and must not
// outlive the model.
SearchFieldCallbacks PopoverModel::searchFieldCallbacks(bool shift) {
    SearchFieldCallbacks callbacks;
    callbacks.onMove = [this, shift](MoveDirection direction) { moveSelection(direction, shift); };
    callbacks.onSubmit = [this] { submit(); };
    callbacks.onQuickCopy = [this](int index) { quickCopy(index); };
    callbacks.onPreview = [this] { togglePreviewOfTarget(); };
    callbacks.onDelete = [this] { deleteTarget(); };
    return callbacks;
}

// The key works on a copy of the query, which is written back through update() only if the text
// came out different. The write does not depend on `handled`, so an edit is kept whichever way the
// key is reported.
bool PopoverModel::handleSearchFieldKey(const KeyChord& chord) {
    std::string text = state_.query;
    const bool handled = searchFieldHandlesKey(chord, text, state_.selectedID.has_value(),
                                               searchFieldCallbacks(chord.has(KeyChord::shift)));
    if (text != state_.query)
        update([&text](PopoverState& s) { s.query = text; });
    return handled;
}

// Dropping the selection matters as much as the focus: with text typed and no row selected, the
// coordinator leaves Left and Right to the caret.
void PopoverModel::focusSearch() {
    update([](PopoverState& s) {
        s.isSearchFocused = true;
        s.selectedID.reset();
    });
}

void PopoverModel::cycleCategoryByKey(bool forward) {
    update([this, forward](PopoverState& s) {
        s.selectedTagID.reset();
        const int count = static_cast<int>(allItemCategories.size());
        int i = 0;
        // The search has no end check: selectedCategory must be one of allItemCategories.
        while (allItemCategories[static_cast<std::size_t>(i)] != s.selectedCategory)
            ++i;
        // Wraps at both ends. Adding `count` first keeps the left side from going negative: with 5
        // categories, stepping back from 0 gives (0 - 1 + 5) % 5 = 4.
        i = forward ? (i + 1) % count : (i - 1 + count) % count;
        s.selectedCategory = allItemCategories[static_cast<std::size_t>(i)];
        // Changing the category moves an existing highlight but does not create one.
        if (!s.selectedID)
            return;
        // `s` already holds the new category here, so this is the list about to be shown. Its
        // first row takes the highlight, and an empty list clears it.
        const auto& first = store_.filtered(s.query, s.selectedCategory, std::nullopt, std::nullopt,
                                            s.selectedAppBundleID);
        s.selectedID = first.empty() ? std::nullopt : std::optional<Uuid>(first.front().id);
    });
}

void PopoverModel::toggleFavoriteOfTarget() {
    if (const auto target = targetItem())
        store_.toggleFavorite(*target);
}

void PopoverModel::openURLOfTarget() {
    const auto target = targetItem();
    if (!target || target->kind != ItemKind::text || !target->text)
        return;
    const auto link = SmartDetector::detectURL(*target->text);
    if (!link)
        return;
    const QString text = QString::fromStdString(link->urlString);
    QUrl url(text, QUrl::StrictMode);
    // Encoding is a fallback for text the strict parse rejects. Applied to a valid address it
    // would do harm: `%` is not in the kept set, so an existing "%20" would become "%2520".
    if (!url.isValid()) {
        // The query-allowed set: letters, digits and !$&'()*+,-./:;=?@_~ stay as they are.
        const QByteArray encoded = QUrl::toPercentEncoding(text, "!$&'()*+,-./:;=?@_~");
        url = QUrl(QString::fromLatin1(encoded), QUrl::StrictMode);
        if (!url.isValid())
            return;
    }
    actions_.openURL(url.toString(QUrl::FullyEncoded).toStdString());
}

// A second press closes the transform popover whichever item it was opened for; the target is
// looked up only when none is open.
void PopoverModel::toggleTransformOfTarget() {
    if (state_.transformItem) {
        update([](PopoverState& s) { s.transformItem.reset(); });
        return;
    }
    const auto target = targetItem();
    if (!target || target->kind != ItemKind::text)
        return;
    // The highlight and the popover's item change in one update, so observers do not see the
    // popover open for a row that is not selected.
    update([this, &target](PopoverState& s) {
        bumpHighlight(s);
        s.selectedID = target->id;
        s.transformItem = target;
    });
}

void PopoverModel::editTarget() {
    const auto target = targetItem();
    if (!target)
        return;
    if (target->kind == ItemKind::text)
        actions_.editText(*target);
    else if (target->kind == ItemKind::image)
        actions_.annotateImage(*target);
}

void PopoverModel::closePreview() {
    actions_.windows().closePreview();
}

// Selects the row first and then hands it to handleRowClick, so the keyboard and that method share
// one staging path. Without a row to act on nothing changes.
void PopoverModel::stageHighlighted(bool range) {
    const std::vector<ClipboardItem> rows = displayItems();
    const std::optional<int> index = highlightedOrFirst(rows);
    if (!index)
        return;
    const ClipboardItem row = rows[static_cast<std::size_t>(*index)];
    update([this, &row](PopoverState& s) {
        s.selectedID = row.id;
        bumpHighlight(s);
    });
    handleRowClick(row, true, range);
}

// The flag lives in the defaults and not in PopoverState, which is why the update that follows
// writes no field.
void PopoverModel::togglePasteStackLoops() {
    defaults_.set(QStringLiteral("pasteStackLoops"), !pasteStackLoops());
    update([](PopoverState&) {});
}

void PopoverModel::checkEveryItem() {
    const std::vector<ClipboardItem> rows = displayItems();
    update(
        [&rows](PopoverState& s) { s.staging.selectAll(rows, Staging::SelectAll::appendMissing); });
}

// One press undoes one layer, from the top down. With a preview and a note draft open and nothing
// else, the first press closes the preview, the second drops the draft and the third hides the
// panels.
void PopoverModel::handleEscape() {
    if (actions_.windows().isPreviewVisible()) {
        actions_.windows().closePreview();
    } else if (state_.noteDraft) {
        update([](PopoverState& s) { s.noteDraft.reset(); });
    } else if (state_.transformItem) {
        update([](PopoverState& s) { s.transformItem.reset(); });
    } else if (state_.detailItem) {
        update([](PopoverState& s) { s.detailItem.reset(); });
    } else if (state_.showingStackHelp) {
        update([](PopoverState& s) { s.showingStackHelp = false; });
    } else if (state_.isSelecting) {
        endPicking();
    } else {
        actions_.panels().hidePanels(true);
    }
}

} // namespace tandle
