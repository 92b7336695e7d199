// The picked items copied as one text: their cut texts read whole and a large join made off the
// main thread, the panel waiting meanwhile as for a large row.
#include "tandle/presentation/ItemActions.h"

#include "core/paste/PasteDelimiter.h"
#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"

#include <algorithm>
#include <numeric>

namespace tandle {

namespace {

constexpr double mergedToastSeconds = 1.0;

bool isCutText(const ClipboardItem& item) {
    return item.kind == ItemKind::text && item.isTextTruncated;
}

} // namespace

struct ItemActions::MergedChoice {
    std::vector<ClipboardItem> items;
    PasteDelimiter delimiter;
    std::function<void()> then;
    std::function<bool()> current;
    std::function<void()> dropped;
    std::function<void()> written;
    QString toast; // "3 items merged & copied"
};

void ItemActions::copyMerged(const std::vector<ClipboardItem>& items, PasteDelimiter delimiter,
                             std::function<void()> then) {
    if (items.empty())
        return;
    // Every text held whole already: the writer joins them at once, as short as they are.
    if (std::none_of(items.begin(), items.end(), isCutText)) {
        services_.writer.copyItems(items, delimiter, true);
        if (then)
            then();
        return;
    }
    const std::uint64_t number = ++choices_;
    std::weak_ptr<char> alive = alive_;
    auto merge = std::make_shared<MergedChoice>();
    merge->items = items;
    merge->delimiter = delimiter;
    merge->then = std::move(then);
    merge->current = [this, alive, number] { return !alive.expired() && number == choices_; };
    merge->dropped = [this, alive, number] {
        if (!alive.expired())
            settleChoice(number);
    };
    merge->toast = QString::number(items.size()) + QStringLiteral(" items merged & copied");
    // The panel's close follows the write, as a paste follows a chosen row's.
    merge->written = [this, alive, number, weak = std::weak_ptr<MergedChoice>(merge)] {
        if (alive.expired())
            return;
        settleChoice(number);
        const auto merged = weak.lock();
        if (!merged)
            return;
        services_.panels.showToast(merged->toast, mergedToastSeconds);
        if (merged->then)
            merged->then();
    };
    choice.set({ChoiceProgress::Stage::preparing, items.front().id});
    readMerged(merge);
    markUnderWayLater(number, items.front().id);
}

void ItemActions::readMerged(std::shared_ptr<MergedChoice> merge) {
    if (!merge->current())
        return;
    const auto cut = std::find_if(merge->items.begin(), merge->items.end(), isCutText);
    if (cut == merge->items.end()) {
        const std::size_t bytes =
            std::accumulate(merge->items.begin(), merge->items.end(), std::size_t(0),
                            [](std::size_t sum, const ClipboardItem& i) {
                                return sum + (i.text ? i.text->size() : 0);
                            });
        if (bytes < static_cast<std::size_t>(HistoryStore::largeTextBytes)) {
            std::string joined = join(merge->items, merge->delimiter);
            writeMerged(std::move(merge), std::move(joined));
            return;
        }
        // Tens of megabytes are not copied together on the main thread; only the running
        // program wants them, so the end drops the join.
        Executor* executor = &executor_;
        executor_.runForAnswer(TaskPriority::userInitiated, "the join of picked texts",
                               [this, executor, merge = std::move(merge)]() mutable {
                                   std::string joined = join(merge->items, merge->delimiter);
                                   merge->items.clear();
                                   if (executor->isEnding())
                                       return;
                                   executor->postMain([this, merge = std::move(merge),
                                                       joined = std::move(joined)]() mutable {
                                       if (merge->current())
                                           writeMerged(std::move(merge), std::move(joined));
                                   });
                               });
        return;
    }
    const auto index = static_cast<std::size_t>(cut - merge->items.begin());
    // A copy of the listed row: the store may drop the row it lists (found gone) meanwhile.
    const ClipboardItem listed = *cut;
    store_.withFullText(listed, [this, merge, index](FullText text) {
        if (!merge->current())
            return;
        // One text not read whole: the join is not made of its beginning.
        if (!text.isWhole()) {
            merge->dropped();
            services_.panels.showToast(notPastedMessage, notPastedToastSeconds);
            return;
        }
        merge->items[index].text = std::move(text.text);
        merge->items[index].isTextTruncated = false;
        readMerged(merge);
    });
}

void ItemActions::writeMerged(std::shared_ptr<MergedChoice> merge, std::string joined) {
    if (!merge->current())
        return;
    if (joined.empty()) {
        merge->dropped();
        return;
    }
    ClipboardItem text;
    text.id = Uuid::generate();
    text.text = std::move(joined);
    // The writer converts a large text off the main thread too; it owns the choice from here.
    services_.writer.copyItemThen(
        std::move(text), false, merge->current, [merge] { merge->written(); }, merge->dropped);
}

} // namespace tandle
