#pragma once

#include "support/PanelFixture.h"
#include "tandle/popover/PopoverModel.h"

#include "core/model/ItemCategory.h"

#include <QStringList>
#include <QWidget>

namespace tandle::test {

// The popover's model among real parts (see PanelFixture).
struct PopoverFixture : PanelFixture<PopoverFixture> {
    int prunes = 0;
    std::vector<std::string> hud;
    PanelKeyHandler panelOnKeyDown;
    // The popover's panel as the shell hands it over, beside which the preview opens.
    QWidget panelWindow;
    PopoverModel model{store, pasteStack, *defaults, executor, actions, popoverServices()};

    PopoverServices popoverServices() {
        PopoverServices s;
        s.startMissingFilePrune = [this] { ++prunes; };
        s.showPasteStackHUD = [this] { hud.push_back("show"); };
        s.hidePasteStackHUD = [this] { hud.push_back("hide"); };
        s.previewPanel = [this] { return &panelWindow; };
        return s;
    }

    // Five rows, the popover shown and its panel key: search field focused, nothing highlighted.
    explicit PopoverFixture(const std::string& letters = "edcba") {
        addNotes(letters);
        model.viewAppeared();
        model.panelBecameKey(panelOnKeyDown);
        services.log.clear();
    }

    std::vector<ClipboardItem> listedItems() { return model.displayItems(); }
    QString shown() { return listed(); }

    // A key, then the turn of the main queue that follows it.
    bool press(Qt::Key key, unsigned modifiers = 0, bool repeat = false) {
        return settle(model.handleKey(KeyChord::of(key, modifiers, repeat)));
    }

    void highlight(char c) {
        const Uuid id = row(c).id;
        model.update([&](PopoverState& s) { s.selectedID = id; });
    }
    void hover(char c) {
        const Uuid id = row(c).id;
        model.update([&](PopoverState& s) { s.hoveredID = id; });
    }
    void type(const std::string& query) {
        model.update([&](PopoverState& s) { s.query = query; });
    }
    void pick(const QString& letters) {
        for (QChar c : letters) {
            const ClipboardItem item = row(c.toLatin1());
            model.handleRowClick(item, true, false);
        }
    }

    // The picks are marked * in picking mode.
    QString describe() {
        const PopoverState& s = model.state();
        return summary(s.selectedCategory, letterOr(s.selectedID), QString::fromStdString(s.query),
                       letters(s.staging.picks()) +
                           (s.isSelecting ? QStringLiteral("*") : QString()));
    }
};

} // namespace tandle::test
