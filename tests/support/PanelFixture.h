#pragma once

#include "app/presentation/RecordingServices.h"
#include "tandle/presentation/Staging.h"

#include "core/model/ItemCategory.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace tandle::test {

// One presentation's list among real parts (see PresentationFixture), the same for the popover,
// the spotlight panel, the compact list and the side dock. Rows are texts "note a" to "note e"
// by default, listed in that order; tests name them by their last letter. The presentation's
// own fixture (`Panel`) says where they differ: it builds its model with the hooks below, shows
// it in its constructor after `addNotes`, and names the rows it lists with `listedItems()`.
template <class Panel> struct PanelFixture : PresentationFixture {
    // What the presentations' own hooks were asked for, besides the shared log.
    int stackHUDShown = 0;
    int settingsOpened = 0;

    // Records "note <letter>" for each letter, oldest first: the last letter is the newest row.
    void addNotes(const std::string& letters) {
        std::vector<std::string> texts;
        for (char c : letters)
            texts.push_back(std::string("note ") + c);
        addTexts(texts);
    }

    // The closures a presentation calls when a row is chosen and when it goes away.
    std::function<void(const ClipboardItem&)> logSelect() {
        return [this](const ClipboardItem& item) {
            services.log.push_back("select " + labelOf(item));
        };
    }
    std::function<void()> logDismiss() {
        return [this] { services.log.push_back("dismiss"); };
    }

    // What a key did, once the turn of the main queue that follows it has run.
    bool settle(bool consumed) {
        executor.runMain();
        return consumed;
    }

    ClipboardItem row(char c) { return itemWithText(std::string("note ") + c); }
    int indexOf(char c) { return rowIndex(panel().listedItems(), row(c).id).value_or(-1); }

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
    QString letterOr(const std::optional<Uuid>& id) {
        return id ? letter(*id) : QStringLiteral("-");
    }
    // The rows listed, by letter, top first.
    QString listed() {
        std::vector<Uuid> ids;
        for (const ClipboardItem& item : panel().listedItems())
            ids.push_back(item.id);
        return letters(ids);
    }
    QString logText() {
        QStringList lines;
        for (const std::string& line : services.log)
            lines << QString::fromStdString(line);
        return lines.join("; ");
    }

    // "category | highlight | query | picks | what reached the services", the picks and the
    // query with any mark the presentation adds.
    QString summary(ItemCategory category, const QString& highlight, const QString& query,
                    const QString& picks) {
        return QStringLiteral("%1 | %2 | %3 | %4 | %5")
            .arg(QString::fromUtf8(rawValue(category).data()), highlight, query, picks, logText());
    }

private:
    Panel& panel() { return static_cast<Panel&>(*this); }
};

} // namespace tandle::test
