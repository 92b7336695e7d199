// New copies of large texts. Their INSERT takes seconds: it runs in the background on a
// connection of its own while the list shows the copy's beginning at once and every read of it is
// answered from memory. SQLite has one writer, so the writes that come meanwhile are held in
// memory, in order, and written as the copy lands; the main thread never waits for its lock.
// What the file does not take is held as any other write is; the end of the program waits.
#include "core/store/HistoryStore.h"

#include "core/support/Executor.h"

namespace tandle {

namespace {

// The copy with its whole text and the changes made to it meanwhile, to be held for a retry.
ClipboardItem wholeRecord(const LargeCopies::Copy& copy) {
    ClipboardItem record = copy.listed;
    record.text = copy.whole->text;
    record.isTextTruncated = false;
    return record;
}

} // namespace

bool HistoryStore::writesWait() const {
    return !pending_.empty() || !largeCopies_.empty();
}

bool HistoryStore::isLargeText(const ClipboardItem& record) {
    return record.kind == ItemKind::text && record.text &&
           record.text->size() >= static_cast<std::size_t>(largeTextBytes);
}

ClipboardItem HistoryStore::storeApart(ClipboardItem record) {
    const ClipboardItem& listed = largeCopies_.put(std::move(record));
    ClipboardItem shown = listed;
    startLargeCopy();
    return shown;
}

std::shared_ptr<const std::string> HistoryStore::textOnItsWay(const Uuid& id) const {
    if (auto writing = textWrites_.text(id))
        return writing;
    return largeCopies_.text(id);
}

void HistoryStore::startLargeCopy() {
    const auto running = largeCopies_.start();
    if (!running)
        return;
    // The log the copy fills is copied into the file apart as well, not in a later commit.
    database_.setCheckpointsApart(true);
    auto task = [this, &executor = executor_, whole = running->whole, write = running->write,
                 alive = std::weak_ptr<char>(lifetime_)] {
        // Taken back by the end of the store, which writes it itself.
        if (!write->begin())
            return;
        const bool written = database_.insertApart(*whole);
        write->end(written);
        executor.postMain([this, alive, write, written] {
            if (!alive.expired() && largeCopies_.isRunning(write))
                landLargeCopy(written);
        });
    };
    executor_.runInBackground(TaskPriority::utility, std::move(task));
}

void HistoryStore::landLargeCopy(bool written) {
    const NotifyWhenDone notify(*this);
    bool kept = false;
    if (auto copy = largeCopies_.finish()) {
        if (written && copy->changed != 0)
            pending_.putChange(copy->listed, copy->changed);
        else if (!written)
            holdLargeCopy(*copy);
        kept = !written;
    }
    // A copy deleted meanwhile left its deletion held: written now, after the row.
    const bool rest = !kept && writePendingRows();
    checkpointApartInBackground();
    if (rest) {
        startLargeCopy();
    } else {
        // What the file refused keeps the writes after it in memory, in order, for the retry.
        for (const auto& waiting : largeCopies_.takeAll())
            holdLargeCopy(waiting);
        noteWriteFailure();
    }
    if (largeCopies_.empty())
        startTextWrite();
}

void HistoryStore::holdLargeCopy(const LargeCopies::Copy& copy) {
    ClipboardItem record = wholeRecord(copy);
    // An edit made meanwhile waited for the row: it is held with it now.
    if (const auto edit = textWrites_.text(record.id)) {
        record.text = *edit;
        textWrites_.remove(record.id);
    }
    pending_.putRecord(std::move(record));
}

void HistoryStore::writeLargeCopiesNow() {
    if (largeCopies_.running()) {
        const auto written = largeCopies_.running()->write->takeBackOrWait().value_or(false);
        if (auto copy = largeCopies_.finish()) {
            if (written && copy->changed != 0)
                pending_.putChange(copy->listed, copy->changed);
            else if (!written)
                holdLargeCopy(*copy);
        }
    }
    // Written with what else waits, in one transaction.
    for (const auto& waiting : largeCopies_.takeAll())
        holdLargeCopy(waiting);
}

} // namespace tandle
