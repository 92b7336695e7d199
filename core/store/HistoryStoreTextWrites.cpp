// Edited texts on their way to the history file. Comparing a large text with the stored one and
// writing it take seconds: the worker does both, one text at a time, while the window shows the
// new beginning and every read of the row's text is answered from memory. What the file does not
// take is held as any other change is; what is still on its way at the end is written then.
#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
#include "core/storage/StoredTextReader.h"
#include "core/support/Executor.h"

namespace tandle {

namespace {

// What a text write the file did not take leaves on its row, held until it can be written.
std::function<void(ClipboardItem&)> keptText(const TextWrites::Write& write) {
    return [&write](ClipboardItem& row) {
        row.text = *write.text;
        row.isTextTruncated = false;
    };
}

} // namespace

const std::string* HistoryStore::textAhead(const Uuid& id) const {
    if (const auto writing = textOnItsWay(id))
        return writing.get();
    // A held record cut to its beginning stands for a row whose text the file holds whole.
    const ClipboardItem* held =
        pending_.findRecord([&id](const ClipboardItem& record) { return record.id == id; });
    if (held && !held->isTextTruncated && held->text)
        return &*held->text;
    return nullptr;
}

void HistoryStore::showEditedText(const Uuid& id, const std::string& text) {
    auto index = windowIndex(id);
    if (!index)
        return;
    items.mutate([i = *index, &text](auto& list) {
        // A large text is held once, by the database (or its write): the window keeps its
        // beginning.
        if (text.size() >= static_cast<std::size_t>(largeTextBytes)) {
            list[i] = itemRow::pageCopy(std::move(list[i]), text);
        } else {
            list[i].text = text;
            list[i].isTextTruncated = false;
        }
    });
}

void HistoryStore::startTextWrite() {
    // An edit of a large copy waits for its row; none goes beside the copy's write.
    if (textWrite_ || !largeCopies_.empty())
        return;
    auto write = textWrites_.start();
    if (!write)
        return;
    textWrite_ = std::make_shared<char>();
    executor_.runInBackground(TaskPriority::utility, [this, &executor = executor_, write = *write,
                                                      token = textWrite_, pass = gate_.pass(),
                                                      file = database_.fileURL(),
                                                      alive = std::weak_ptr<char>(lifetime_)] {
        // Compared on a connection of its own, a piece at a time: the store's stays free,
        // and an unchanged text (a case change of an ASCII text keeps its size) is not
        // written at all.
        bool written = storedTextIsApart(file, write.id, *write.text) == true;
        // Inside the gate: the store's own last write at its end never runs beside this one.
        if (!written && !pass.enter([&] { written = database_.updateText(write.id, *write.text); }))
            return; // the store is gone
        executor.postMain([this, alive, token, write, written] {
            // A write the store's last save overtook has nothing left to do.
            if (!alive.expired() && token == textWrite_)
                landTextWrite(write, written);
        });
    });
}

void HistoryStore::landTextWrite(const TextWrites::Write& write, bool written) {
    textWrite_.reset();
    // A newer edit of the row, or its deletion, came meanwhile: that is what counts now.
    if (textWrites_.finish(write) && !written) {
        holdChange(write.id, keptText(write), itemField::text);
        noteWriteFailure();
    }
    startTextWrite();
}

void HistoryStore::writeTextsNow() {
    textWrite_.reset();
    for (const auto& write : textWrites_.takeAll()) {
        if (!writesWait() && database_.updateText(write.id, *write.text))
            continue;
        holdChange(write.id, keptText(write), itemField::text);
    }
}

} // namespace tandle
