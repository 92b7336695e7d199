#pragma once

#include "support/PanelFixture.h"
#include "tandle/spotlight/SpotlightHUDController.h"
#include "tandle/spotlight/SpotlightHUDModel.h"

namespace tandle::test {

// The spotlight panel's model and controller among real parts (see PanelFixture). The panel's
// own closures and services write to the same log as the item services.
struct SpotlightFixture : PanelFixture<SpotlightFixture> {
    std::vector<QString> notices;
    SpotlightHUDModel model{store,       pasteStack,   *defaults,          actions,
                            logSelect(), logDismiss(), spotlightServices()};
    SpotlightHUDController controller{model, store, executor};

    SpotlightHUDServices spotlightServices() {
        SpotlightHUDServices s;
        s.showPasteStackHUD = [this] { ++stackHUDShown; };
        s.openSettings = [this] { ++settingsOpened; };
        s.notify = [this](const QString& message) { notices.push_back(message); };
        return s;
    }

    // The panel on screen with the rows listed, the first highlighted, the search field focused.
    explicit SpotlightFixture(const std::string& letters = "edcba") {
        addNotes(letters);
        controller.viewAppeared();
        executor.runMain();
        services.log.clear();
    }

    std::vector<ClipboardItem> listedItems() { return state().displayedItems; }

    // A key, then the turn of the main queue that follows it.
    bool press(Qt::Key key, unsigned modifiers = 0, bool repeat = false) {
        return settle(model.handleKey(KeyChord::of(key, modifiers, repeat)));
    }

    const SpotlightHUDState& state() const { return model.state(); }
    QString picks() { return letters(state().staging.picks()); }
    QString anchor() { return letterOr(state().staging.anchor()); }

    void highlight(char c) {
        const int index = indexOf(c);
        model.update([index](SpotlightHUDState& s) { s.selectedIndex = index; });
    }
    // Typed and settled: the debounced search has run.
    void type(const std::string& query) {
        model.update([&](SpotlightHUDState& s) { s.searchQuery = query; });
        executor.advance(SpotlightHUDController::searchDebounce);
    }
    void pick(const QString& letters) {
        for (QChar c : letters)
            model.togglePick(row(c.toLatin1()).id);
    }

    QString describe() {
        const auto highlighted = state().selectedItem();
        return summary(state().selectedCategory,
                       highlighted ? letter(highlighted->id) : QStringLiteral("-"),
                       QString::fromStdString(state().searchQuery), picks());
    }
};

} // namespace tandle::test
