#pragma once

#include "app/presentation/RecordingServices.h"
#include "tandle/spotlight/SpotlightHUDController.h"
#include "tandle/spotlight/SpotlightHUDModel.h"

#include <QStringList>

namespace tandle::test {

// The spotlight panel's model and controller among real parts (see PresentationFixture). Rows
// are texts "note a" to "note e", listed in that order; tests name them by their last letter.
// The panel's own closures and services write to the same log as the item services.
struct SpotlightFixture : PresentationFixture {
    int stackHUDShown = 0;
    int settingsOpened = 0;
    std::vector<QString> notices;
    SpotlightHUDModel model{
        store,
        pasteStack,
        *defaults,
        actions,
        [this](const ClipboardItem& item) { services.log.push_back("select " + labelOf(item)); },
        [this] { services.log.push_back("dismiss"); },
        spotlightServices()};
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
        std::vector<std::string> texts;
        for (char c : letters)
            texts.push_back(std::string("note ") + c);
        addTexts(texts);
        controller.viewAppeared();
        executor.runMain();
        services.log.clear();
    }

    // A key, then the turn of the main queue that follows it.
    bool press(Qt::Key key, unsigned modifiers = 0, bool repeat = false) {
        const bool consumed = model.handleKey(KeyChord::of(key, modifiers, repeat));
        executor.runMain();
        return consumed;
    }

    const SpotlightHUDState& state() const { return model.state(); }
    ClipboardItem row(char c) { return itemWithText(std::string("note ") + c); }
    int indexOf(char c) { return rowIndex(state().displayedItems, row(c).id).value_or(-1); }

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
        for (const ClipboardItem& item : state().displayedItems)
            ids.push_back(item.id);
        return letters(ids);
    }
    QString picks() { return letters(state().staging.picks()); }
    QString anchor() {
        return state().staging.anchor() ? letter(*state().staging.anchor()) : QStringLiteral("-");
    }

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

    // "category | highlight | query | picks | what reached the services"
    QString describe() {
        const SpotlightHUDState& s = state();
        const auto highlighted = s.selectedItem();
        return QStringLiteral("%1 | %2 | %3 | %4 | %5")
            .arg(QString::fromUtf8(rawValue(s.selectedCategory).data()))
            .arg(highlighted ? letter(highlighted->id) : QStringLiteral("-"))
            .arg(QString::fromStdString(s.searchQuery))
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
