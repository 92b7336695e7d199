#pragma once

#include "app/presentation/RecordingServices.h"
#include "tandle/popover/PopoverModel.h"

#include "core/model/ItemCategory.h"

#include <QStringList>
#include <QWidget>

namespace tandle::test {

// The popover's model among real parts (see PresentationFixture). Rows are texts "note a" to
// "note e", shown in that order; tests name them by their last letter.
struct PopoverFixture : PresentationFixture {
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
        std::vector<std::string> texts;
        for (char c : letters)
            texts.push_back(std::string("note ") + c);
        addTexts(texts);
        model.viewAppeared();
        model.panelBecameKey(panelOnKeyDown);
        services.log.clear();
    }

    // A key, then the turn of the main queue that follows it.
    bool press(Qt::Key key, unsigned modifiers = 0, bool repeat = false) {
        const bool consumed = model.handleKey(KeyChord::of(key, modifiers, repeat));
        executor.runMain();
        return consumed;
    }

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
    QString shown() {
        std::vector<Uuid> ids;
        for (const ClipboardItem& row : model.displayItems())
            ids.push_back(row.id);
        return letters(ids);
    }
    ClipboardItem row(char c) { return itemWithText(std::string("note ") + c); }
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

    // "category | highlight | query | picks (and * in picking mode) | what reached the services"
    QString describe() {
        const PopoverState& s = model.state();
        return QStringLiteral("%1 | %2 | %3 | %4%5 | %6")
            .arg(QString::fromUtf8(rawValue(s.selectedCategory).data()))
            .arg(s.selectedID ? letter(*s.selectedID) : QStringLiteral("-"))
            .arg(QString::fromStdString(s.query))
            .arg(letters(s.staging.picks()))
            .arg(s.isSelecting ? QStringLiteral("*") : QString())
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
