#pragma once

#include "support/PanelFixture.h"
#include "tandle/compact/InlineCaretModel.h"

namespace tandle::test {

// The compact list's model among real parts (see PanelFixture). The panel's closures and
// services write to the same log as the item services.
struct CompactFixture : PanelFixture<CompactFixture> {
    std::optional<QString> clipboardText;
    std::vector<QString> clipboardWrites;
    InlineCaretModel model{store,   pasteStack,  *defaults,    executor,
                           actions, logSelect(), logDismiss(), compactServices()};

    InlineCaretServices compactServices() {
        InlineCaretServices s;
        s.showPasteStackHUD = [this] { ++stackHUDShown; };
        s.openSettings = [this] { ++settingsOpened; };
        s.readClipboardText = [this](std::function<void(const std::optional<QString>&)> done) {
            done(clipboardText);
        };
        s.writeClipboardText = [this](const QString& text) { clipboardWrites.push_back(text); };
        return s;
    }

    explicit CompactFixture(const std::string& letters = "edcba") {
        addNotes(letters);
        model.resetForShow();
        executor.runMain();
        services.log.clear();
    }

    std::vector<ClipboardItem> listedItems() { return model.filteredItems(); }

    // A key with what it types, then the turn of the main queue that follows it.
    bool press(Qt::Key key, unsigned modifiers = 0, const QString& text = {}) {
        return settle(model.handleKey(KeyChord::of(key, modifiers), text));
    }

    const InlineCaretState& state() const { return model.state(); }
    QString picks() { return letters(state().staging.picks()); }
    QString anchor() { return letterOr(state().staging.anchor()); }

    void highlight(char c) {
        const int index = indexOf(c);
        model.update([index](InlineCaretState& s) { s.selectedIndex = index; });
    }
    void pick(const QString& letters) {
        for (QChar c : letters)
            model.togglePick(row(c.toLatin1()));
    }
    void query(const std::string& q, bool selected = false) {
        model.update([&](InlineCaretState& s) {
            s.searchQuery = q;
            s.isSearchSelected = selected;
        });
    }

    // The query is marked * while the field is selected.
    QString describe() {
        const auto highlighted = model.highlightedItem();
        return summary(state().selectedCategory,
                       highlighted ? letter(highlighted->id) : QStringLiteral("-"),
                       QString::fromStdString(state().searchQuery) +
                           (state().isSearchSelected ? QStringLiteral("*") : QString()),
                       picks());
    }
};

} // namespace tandle::test
