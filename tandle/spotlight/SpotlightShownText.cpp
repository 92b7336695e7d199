/*
 * Holds the text, inspection and counts for the item followed last, and fills them in as answers
 * arrive. follow puts up the listed text at once; for a cut text, read fetches a longer beginning,
 * inspectRead inspects it on a worker, and count then starts the counting. Each answer carries
 * alive_ and the number of its request, and is dropped when the object is gone or a newer request
 * was made.
 */
#include "tandle/spotlight/SpotlightShownText.h"

#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"

namespace tandle {

SpotlightShownText::SpotlightShownText(HistoryStore& store, Executor& executor)
    : store_(store), executor_(executor) {
    storeChanged_ = store_.changed.connect([this] {
        if (!item_ || !item_->isTextTruncated)
            return;
        // Read again only when the stored text may differ from what was read: its size
        // changed, or another program wrote to the file.
        const std::int64_t version = store_.outsideVersion();
        // The -1 stands for an unknown size on both sides, so a text that could not be read is not
        // asked for again at each change while its size stays unknown.
        if (version == outsideVersion_ &&
            store_.storedTextBytes(*item_).value_or(-1) == storedBytes_)
            return;
        read();
    });
}

SpotlightShownText::~SpotlightShownText() {
    *alive_ = false;
    countCancelled_->store(true);
}

void SpotlightShownText::follow(const ClipboardItem& item) {
    const bool same = item_ && item_->id == item.id && item_->text == item.text &&
                      item_->isTextTruncated == item.isTextTruncated;
    // Stored even when nothing shown changed, since later store calls are made with this record.
    item_ = item;
    if (same)
        return;
    text_ = item.text;
    // The listed text is short (its first 500 characters): inspected here.
    inspection_ = text_ ? std::make_shared<const spotlight_preview::TextInspection>(
                              spotlight_preview::inspect(*text_))
                        : nullptr;
    // A cut record without any listed text counts as whole, so no read is started for it.
    whole_ = !item.isTextTruncated || !item.text;
    statistics_.reset();
    storedBytes_ = -1;
    ++textRevision_;
    ++revision_;
    ++request_; // a read still on its way is for what was followed before
    countCancelled_->store(true);
    if (whole_)
        count();
    else
        read();
}

void SpotlightShownText::read() {
    const std::uint64_t request = ++request_;
    // Noted before the read starts, so a write by another program during the read still shows as a
    // new version at the next store change.
    outsideVersion_ = store_.outsideVersion();
    store_.loadTextHead(*item_, shownCharacters,
                        [this, alive = alive_, request](std::optional<TextHead> head) {
                            if (!*alive || request != request_)
                                return;
                            std::optional<std::string> text;
                            if (head)
                                text = std::move(head->text);
                            const bool whole = !head || !head->isCut;
                            storedBytes_ = head ? head->storedBytes : -1;
                            // The counts must already be there: read() raised request_, so a count
                            // under way will have its answer dropped. Without counts the same text
                            // goes on and is counted again.
                            if (statistics_ && text == text_ && whole == whole_)
                                return; // read again, unchanged: its counts stand
                            inspectRead(request, std::move(text), whole);
                        });
}

void SpotlightShownText::inspectRead(std::uint64_t request, std::optional<std::string> text,
                                     bool whole) {
    // The worker only carries `this` back to the main thread, where `alive` tells whether it
    // still stands.
    Executor& executor = executor_;
    executor.runInBackground(
        TaskPriority::userInitiated,
        [this, &executor, alive = alive_, request, text = std::move(text), whole]() mutable {
            std::shared_ptr<const spotlight_preview::TextInspection> inspection;
            if (text)
                inspection = std::make_shared<const spotlight_preview::TextInspection>(
                    spotlight_preview::inspect(*text));
            executor.postMain([this, alive = std::move(alive), request, text = std::move(text),
                               whole, inspection = std::move(inspection)]() mutable {
                // Checked a second time because follow may have moved on while the worker was
                // inspecting.
                if (!*alive || request != request_)
                    return;
                text_ = std::move(text);
                inspection_ = std::move(inspection);
                whole_ = whole;
                statistics_.reset();
                // Counted before the owner is told, so a whole text of 3,000 bytes arrives
                // together with its counts in one onChange.
                count();
                changed(true);
            });
        });
}

void SpotlightShownText::count() {
    countCancelled_->store(true);
    // A new flag, not the old one cleared: an earlier scan still holds the old flag and has to
    // keep seeing it set.
    countCancelled_ = std::make_shared<std::atomic<bool>>(false);
    if (!text_)
        return;
    // Measured in bytes, not characters: 19,999 are counted here, 20,000 go to the worker.
    if (whole_ && text_->size() < backgroundCountBytes) {
        statistics_ = TextStatistics::compute(*text_, shownCharacters);
        return;
    }
    const std::uint64_t request = request_;
    // Reads alive_ and the members, so it has to run on the main thread.
    const auto done = [this, alive = alive_, request](TextStatistics statistics) {
        if (!*alive || request != request_)
            return;
        statistics_ = statistics;
        changed(false);
    };
    auto counter = std::make_shared<TextStatisticsCounter>(shownCharacters);
    if (whole_) {
        // The worker holds its text and the executor, never this.
        Executor& executor = executor_;
        // The text is copied because text_ may be replaced while the worker counts.
        executor.runInBackground(
            TaskPriority::userInitiated, [&executor, counter, text = *text_, done] {
                counter->add(text);
                executor.postMain([counter, done] { done(counter->finish()); });
            });
        return;
    }
    const std::shared_ptr<std::atomic<bool>> cancelled = countCancelled_;
    store_.scanFullText(
        *item_,
        [counter, cancelled](std::string_view part) {
            if (cancelled->load())
                return false;
            counter->add(part);
            return true;
        },
        [counter, cancelled, done](bool complete) {
            // A scan that was cancelled or did not complete has only partial counts, so
            // statistics_ stays unset.
            if (complete && !cancelled->load())
                done(counter->finish());
        });
}

void SpotlightShownText::changed(bool textChanged) {
    if (textChanged)
        ++textRevision_;
    // Raised before the callback, so an owner comparing revisions there sees the new number. New
    // counts alone leave textRevision_ as it was.
    ++revision_;
    if (onChange)
        onChange();
}

} // namespace tandle
