#pragma once

#include "app/presentation/RecordingServices.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/presentation/Staging.h"

#include <QStringList>

namespace tandle::test {

// The side dock's model among real parts (see PresentationFixture). Rows are texts "note a" to
// "note e" (or the letters given), listed in that order; tests name them by their last letter.
// The dock's closures and its settings hook write to the same log as the item services.
struct DockFixture : PresentationFixture {
    SidePanelModel model{
        store,
        *defaults,
        executor,
        actions,
        [this](const ClipboardItem& item) { services.log.push_back("select " + labelOf(item)); },
        [this] { services.log.push_back("dismiss"); },
        SidePanelServices{[this] { services.log.push_back("settings"); },
                          [this] { services.log.push_back("edge did change"); }}};

    explicit DockFixture(const std::string& letters = "edcba") {
        std::vector<std::string> texts;
        for (char c : letters)
            texts.push_back(std::string("note ") + c);
        addTexts(texts);
        executor.runMain();
        services.log.clear();
    }

    // A key arriving at `target`, then the turn of the main queue that follows it.
    bool press(Qt::Key key, unsigned modifiers = 0, bool repeat = false,
               SidePanelKeyTarget target = SidePanelKeyTarget::searchField) {
        const bool handled = model.handleKey(KeyChord::of(key, modifiers, repeat), target);
        executor.runMain();
        return handled;
    }

    const SidePanelState& state() const { return model.state(); }
    ClipboardItem row(char c) { return itemWithText(std::string("note ") + c); }
    int indexOf(char c) { return rowIndex(model.displayedItems(), row(c).id).value_or(-1); }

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
        for (const ClipboardItem& item : model.displayedItems())
            ids.push_back(item.id);
        return letters(ids);
    }
    QString staged() { return letters(state().stackSelection); }
    QString anchor() {
        return state().rangeAnchorID ? letter(*state().rangeAnchorID) : QStringLiteral("-");
    }
    void select(int index) {
        model.update([index](SidePanelState& s) { s.selectedIndex = index; });
    }
    void type(const std::string& query) {
        model.update([&](SidePanelState& s) { s.searchQuery = query; });
    }
    QString logText() {
        QStringList lines;
        for (const std::string& line : services.log)
            lines << QString::fromStdString(line);
        return lines.join("; ");
    }
};

} // namespace tandle::test
