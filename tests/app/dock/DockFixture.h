#pragma once

#include "support/PanelFixture.h"
#include "tandle/dock/SidePanelModel.h"

namespace tandle::test {

// The side dock's model among real parts (see PanelFixture). The dock's closures and its
// settings hook write to the same log as the item services.
struct DockFixture : PanelFixture<DockFixture> {
    SidePanelModel model{store,
                         *defaults,
                         executor,
                         actions,
                         logSelect(),
                         logDismiss(),
                         SidePanelServices{[this] { services.log.push_back("settings"); },
                                           [this] { services.log.push_back("edge did change"); }}};

    explicit DockFixture(const std::string& letters = "edcba") {
        addNotes(letters);
        executor.runMain();
        services.log.clear();
    }

    std::vector<ClipboardItem> listedItems() { return model.displayedItems(); }

    // A key arriving at `target`, then the turn of the main queue that follows it.
    bool press(Qt::Key key, unsigned modifiers = 0, bool repeat = false,
               SidePanelKeyTarget target = SidePanelKeyTarget::searchField) {
        return settle(model.handleKey(KeyChord::of(key, modifiers, repeat), target));
    }

    const SidePanelState& state() const { return model.state(); }
    QString staged() { return letters(state().stackSelection); }
    QString anchor() { return letterOr(state().rangeAnchorID); }
    void select(int index) {
        model.update([index](SidePanelState& s) { s.selectedIndex = index; });
    }
    void type(const std::string& query) {
        model.update([&](SidePanelState& s) { s.searchQuery = query; });
    }
};

} // namespace tandle::test
