// The store's reads of texts too large to hold the main thread: their size, their beginning,
// and the whole text read in the background, at once or a piece at a time.
#include "core/store/HistoryStore.h"

#include "core/storage/StoredTextReader.h"
#include "core/support/Executor.h"

namespace tandle {

namespace {

// The beginning of a text held whole in memory.
std::optional<TextHead> headOf(const std::string& text, std::size_t characters) {
    return firstCharacters(characters, static_cast<std::int64_t>(text.size()),
                           [&text](std::size_t n) { return text.substr(0, n); });
}

} // namespace

std::shared_ptr<const std::string> HistoryStore::textOnItsWay(const Uuid& id) const {
    const auto* row = queued_.find(id);
    return row && !row->removed ? row->text : nullptr;
}

const std::string* HistoryStore::textAhead(const Uuid& id) const {
    const auto* row = queued_.find(id);
    if (!row || row->removed)
        return nullptr;
    if (row->text)
        return row->text.get();
    // Listed whole, the queued row's text is the complete one.
    if (!row->listed.isTextTruncated && row->listed.text)
        return &*row->listed.text;
    return nullptr;
}

std::optional<std::int64_t> HistoryStore::storedTextBytes(const ClipboardItem& item) {
    if (const std::string* ahead = textAhead(item.id))
        return static_cast<std::int64_t>(ahead->size());
    return database_.storedTextBytes(item.id);
}

bool HistoryStore::fullTextIsLarge(const ClipboardItem& item) {
    if (!item.isTextTruncated)
        return false;
    // An edit on its way is read from memory, but off the main thread all the same.
    if (const auto writing = textOnItsWay(item.id))
        return writing->size() >= static_cast<std::size_t>(largeTextBytes);
    if (textAhead(item.id))
        return false;
    return database_.storedTextBytes(item.id).value_or(0) >= largeTextBytes;
}

bool HistoryStore::storedTextEquals(const ClipboardItem& current, const std::string& text) {
    // Texts of different sizes differ: a large one is not read to learn it.
    if (current.isTextTruncated && !textAhead(current.id))
        if (const auto size = database_.storedTextBytes(current.id);
            size && *size != static_cast<std::int64_t>(text.size()))
            return false;
    return fullText(current) == text;
}

FullText HistoryStore::wholeText(const ClipboardItem& item) {
    if (!item.isTextTruncated)
        return item.text ? FullText::of(*item.text) : FullText{};
    if (const std::string* ahead = textAhead(item.id))
        return FullText::of(*ahead);
    if (auto text = database_.fetchFullText(item.id))
        return FullText::of(std::move(*text));
    // Asked only once the read failed: whether the file still holds the row at all.
    if (StoredTextReader(database_.openedFile(), item.id).foundNoRow())
        return {FullText::Outcome::rowGone, {}};
    return {};
}

void HistoryStore::loadFullText(const ClipboardItem& item, std::function<void(FullText)> done) {
    std::weak_ptr<char> alive = lifetime_;
    const auto writing = textOnItsWay(item.id);
    if (!item.isTextTruncated || (!writing && textAhead(item.id))) {
        executor_.postMain(
            [this, alive, id = item.id, text = wholeText(item), done = std::move(done)]() mutable {
                if (alive.expired())
                    return;
                if (text.outcome == FullText::Outcome::rowGone)
                    forgetGoneRow(id);
                done(std::move(text));
            });
        return;
    }
    // Only the running program wants it: the end stops it between two pieces, answering nothing.
    executor_.runForAnswer(TaskPriority::userInitiated, "the read of a large text",
                           [this, alive, executor = &executor_, pass = gate_.pass(), id = item.id,
                            file = database_.openedFile(), writing,
                            done = std::move(done)]() mutable {
                               const auto ending = [executor] { return executor->isEnding(); };
                               // On a connection of its own, so the store's stays free meanwhile;
                               // an edit on its way to the file is copied here, not on the main
                               // thread.
                               FullText text = writing ? FullText::of(*writing)
                                                       : readStoredTextApart(file, id, ending);
                               if (ending())
                                   return;
                               if (!text.isWhole() && !pass.enter([&] {
                                       if (auto stored = database_.fetchFullText(id))
                                           text = FullText::of(std::move(*stored));
                                   }))
                                   return;
                               executor->postMain([this, alive, id, text = std::move(text),
                                                   done = std::move(done)]() mutable {
                                   if (alive.expired())
                                       return;
                                   // Deleted meanwhile (by another program: this one's deletions
                                   // are never read), the row leaves the lists that still show it.
                                   if (text.outcome == FullText::Outcome::rowGone)
                                       forgetGoneRow(id);
                                   done(std::move(text));
                               });
                           });
}

void HistoryStore::forgetGoneRow(const Uuid& id) {
    const NotifyWhenDone notify(*this);
    removeFromWindow([&id](const ClipboardItem& i) { return i.id == id; });
    dropFilterCache();
}

void HistoryStore::withFullText(const ClipboardItem& item, std::function<void(FullText)> done) {
    if (fullTextIsLarge(item)) {
        loadFullText(item, std::move(done));
        return;
    }
    const Uuid id = item.id; // `item` may be a listed row that leaves the lists
    FullText text = wholeText(item);
    if (text.outcome == FullText::Outcome::rowGone)
        forgetGoneRow(id);
    done(std::move(text));
}

std::optional<std::shared_future<std::optional<std::string>>>
HistoryStore::largeFullText(const ClipboardItem& item) {
    if (!fullTextIsLarge(item))
        return std::nullopt;
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    std::shared_future<std::optional<std::string>> text = promise->get_future().share();
    executor_.runInBackground(
        TaskPriority::userInitiated,
        [this, promise, pass = gate_.pass(), id = item.id, file = database_.openedFile(),
         listed = item.text, writing = textOnItsWay(item.id)] {
            std::optional<std::string> full =
                writing ? std::optional(*writing) : readStoredTextApart(file, id);
            if (!full && !pass.enter([&] { full = database_.fetchFullText(id); })) {
                promise->set_value(std::nullopt); // the store is gone
                return;
            }
            promise->set_value(full ? std::move(full) : listed);
        });
    return text;
}

std::optional<TextHead> HistoryStore::textHead(const ClipboardItem& item, std::size_t characters) {
    if (item.isTextTruncated) {
        if (const std::string* ahead = textAhead(item.id))
            return headOf(*ahead, characters);
        if (auto head = database_.fetchTextHead(item.id, characters))
            return head;
    }
    // Gone from the database, the listed beginning stands, still cut.
    auto head = item.text ? headOf(*item.text, characters) : std::nullopt;
    if (head && item.isTextTruncated)
        head->isCut = true;
    return head;
}

void HistoryStore::loadTextHead(const ClipboardItem& item, std::size_t characters,
                                std::function<void(std::optional<TextHead>)> done) {
    std::weak_ptr<char> alive = lifetime_;
    if (!item.isTextTruncated || textAhead(item.id)) {
        executor_.postMain(
            [alive, head = textHead(item, characters), done = std::move(done)]() mutable {
                if (!alive.expired())
                    done(std::move(head));
            });
        return;
    }
    executor_.runInBackground(TaskPriority::userInitiated, [this, alive, executor = &executor_,
                                                            pass = gate_.pass(), item, characters,
                                                            done = std::move(done)]() mutable {
        std::optional<TextHead> head;
        if (!pass.enter([&] { head = database_.fetchTextHead(item.id, characters); }))
            return;
        if (!head && item.text) { // the row is gone: its listed beginning stands, still cut
            head = headOf(*item.text, characters);
            head->isCut = true;
        }
        executor->postMain([alive, head = std::move(head), done = std::move(done)]() mutable {
            if (!alive.expired())
                done(std::move(head));
        });
    });
}

void HistoryStore::scanFullText(const ClipboardItem& item,
                                std::function<bool(std::string_view)> part,
                                std::function<void(bool)> done) {
    std::weak_ptr<char> alive = lifetime_;
    // A text the store holds whole is handed over as it is; an edit on its way is not even
    // copied on this thread.
    const auto writing = textOnItsWay(item.id);
    std::optional<std::string> whole;
    if (!item.isTextTruncated)
        whole = item.text;
    else if (const std::string* ahead = writing ? nullptr : textAhead(item.id))
        whole = *ahead;
    const bool inMemory = !item.isTextTruncated || writing || whole;
    // Only the running program wants it (a preview's counts): the end stops it between pieces.
    executor_.runForAnswer(
        TaskPriority::utility, "the scan of a large text",
        [this, alive, executor = &executor_, pass = gate_.pass(), id = item.id,
         file = database_.openedFile(), inMemory, writing, whole = std::move(whole),
         part = std::move(part), done = std::move(done)]() mutable {
            bool complete = false;
            if (writing) {
                complete = part(*writing);
            } else if (inMemory) {
                complete = whole && part(*whole);
            } else if (StoredTextReader reader(file, id); reader.isOpen()) {
                // On a connection of its own: the store's stays free, and each piece costs its
                // own bytes.
                while (!executor->isEnding()) {
                    std::optional<std::string> piece = reader.next(scanPieceBytes);
                    if (!piece)
                        break;
                    if (piece->empty()) {
                        complete = true;
                        break;
                    }
                    if (!part(*piece))
                        break;
                }
            } else {
                // The database's queue is taken for one piece at a time; a text whose size
                // changes meanwhile was rewritten, and what was handed over is of no use.
                std::optional<std::int64_t> size;
                for (std::int64_t offset = 0; !executor->isEnding();) {
                    std::optional<SQLiteHistoryDatabase::TextPiece> piece;
                    if (!pass.enter(
                            [&] { piece = database_.readTextPiece(id, offset, scanPieceBytes); }))
                        return;
                    if (!piece || (size && piece->storedBytes != *size))
                        break;
                    size = piece->storedBytes;
                    if (piece->bytes.empty()) {
                        complete = offset >= *size;
                        break;
                    }
                    if (!part(piece->bytes))
                        break;
                    offset += static_cast<std::int64_t>(piece->bytes.size());
                }
            }
            if (executor->isEnding())
                return; // stopped: no answer
            executor->postMain([alive, complete, done = std::move(done)] {
                if (!alive.expired())
                    done(complete);
            });
        });
}

} // namespace tandle
