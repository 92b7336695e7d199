#pragma once

#include "app/presentation/RecordingServices.h"
#include "tandle/compact/InlineCaretModel.h"

#include <QStringList>

namespace tandle::test {

// The compact list's model among real parts (see PresentationFixture). Rows are texts "note a"
// to "note e" by default, listed in that order; tests name them by their last letter. The
// panel's closures and services write to the same log as the item services.
struct CompactFixture : PresentationFixture {
    int stackHUDShown = 0;
    int settingsOpened = 0;
    std::optional<QString> clipboardText;
    std::vector<QString> clipboardWrites;
    InlineCaretModel model{
        store,
        pasteStack,
        *defaults,
        executor,
        actions,
        [this](const ClipboardItem& item) { services.log.push_back("select " + labelOf(item)); },
        [this] { services.log.push_back("dismiss"); },
        compactServices()};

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
        std::vector<std::string> texts;
        for (char c : letters)
            texts.push_back(std::string("note ") + c);
        addTexts(texts);
        model.resetForShow();
        executor.runMain();
        services.log.clear();
    }

    // A key with what it types, then the turn of the main queue that follows it.
    bool press(Qt::Key key, unsigned modifiers = 0, const QString& text = {}) {
        const bool consumed = model.handleKey(KeyChord::of(key, modifiers), text);
        executor.runMain();
        return consumed;
    }

    const InlineCaretState& state() const { return model.state(); }
    ClipboardItem row(char c) { return itemWithText(std::string("note ") + c); }
    int indexOf(char c) { return rowIndex(model.filteredItems(), row(c).id).value_or(-1); }

    QString letter(const Uuid& id) {
        const auto item = store.item(id);
        return item && item->text ? QString::fromStdString(*item->text).right(1)
                                  : QStringLiteral("?");
    }
    QString letters(const std::vector<Uuid>& ids) {
        QString out;
        for (const Uuid& id : ids)
            out += letter(id);
        return out.isEmpty() ? QStringLiteral("-") : out;
    }
    QString listed() {
        std::vector<Uuid> ids;
        for (const ClipboardItem& item : model.filteredItems())
            ids.push_back(item.id);
        return letters(ids);
    }
    QString picks() { return letters(state().staging.picks()); }
    QString anchor() {
        return state().staging.anchor() ? letter(*state().staging.anchor()) : QStringLiteral("-");
    }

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

    // "category | highlight | query (* when selected) | picks | what reached the services"
    QString describe() {
        const InlineCaretState& s = state();
        const auto highlighted = model.highlightedItem();
        return QStringLiteral("%1 | %2 | %3%4 | %5 | %6")
            .arg(QString::fromUtf8(rawValue(s.selectedCategory).data()))
            .arg(highlighted ? letter(highlighted->id) : QStringLiteral("-"))
            .arg(QString::fromStdString(s.searchQuery))
            .arg(s.isSearchSelected ? QStringLiteral("*") : QString())
            .arg(picks())
            .arg(logText());
    }
    QString logText() {
        QStringList lines;
        for (const std::string& line : services.log)
            lines << QString::fromStdString(line);
        return lines.join("; ");
    }
};

} // namespace tandle::test
