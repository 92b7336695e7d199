/*
 * Keeps the copies in a vector in the order they were put and hands the front one out to be
 * written. start() marks it as running but leaves it in the vector, so lookups still find it;
 * finish() takes it out once the write has ended. Removing a copy during its write leaves running_
 * set, so start() hands out nothing more until finish() or takeAll() clears it.
 */
#include "core/store/LargeCopies.h"

#include "core/storage/ItemRow.h"

#include <algorithm>
#include <utility>

namespace tandle {

// The returned reference points into the vector, so it holds only until copies are next added or
// taken out.
const ClipboardItem& LargeCopies::put(ClipboardItem record) {
    // The listed copy is made without the text: it takes only its beginning.
    std::string text = record.text ? std::move(*record.text) : std::string();
    // A moved-from optional still holds a string; only the reset makes the record textless.
    record.text.reset();
    ClipboardItem listed = itemRow::pageCopy(record, text);
    record.text = std::move(text);
    auto whole = std::make_shared<const ClipboardItem>(std::move(record));
    copies_.push_back({std::move(whole), std::move(listed), 0});
    return copies_.back().listed;
}

LargeCopies::Copy* LargeCopies::find(const Uuid& id) {
    auto found = std::find_if(copies_.begin(), copies_.end(),
                              [&id](const Copy& c) { return c.listed.id == id; });
    return found == copies_.end() ? nullptr : &*found;
}

const LargeCopies::Copy* LargeCopies::find(const Uuid& id) const {
    return const_cast<LargeCopies*>(this)->find(id);
}

const LargeCopies::Copy* LargeCopies::findText(const std::string& text) const {
    // Searched from the back, where the newest copies are.
    for (auto it = copies_.rbegin(); it != copies_.rend(); ++it)
        if (it->whole->text && *it->whole->text == text)
            return &*it;
    return nullptr;
}

std::shared_ptr<const std::string> LargeCopies::text(const Uuid& id) const {
    const Copy* copy = find(id);
    if (!copy || !copy->whole->text)
        return nullptr;
    // Shares the copy's ownership: no text is copied.
    return std::shared_ptr<const std::string>(copy->whole, &*copy->whole->text);
}

LargeCopies::Removal LargeCopies::remove(const Uuid& id) {
    const auto before = copies_.size();
    std::erase_if(copies_, [&id](const Copy& c) { return c.listed.id == id; });
    if (copies_.size() == before)
        return Removal::none;
    return running_ && running_->id == id ? Removal::running : Removal::waiting;
}

std::optional<LargeCopies::Running> LargeCopies::start() {
    if (running_ || copies_.empty())
        return std::nullopt;
    const Copy& next = copies_.front();
    running_ = Running{next.listed.id, next.whole, std::make_shared<ApartWrite>()};
    return running_;
}

std::optional<LargeCopies::Copy> LargeCopies::finish() {
    if (!running_)
        return std::nullopt;
    // Copied out first, since the reset destroys the running entry.
    const Uuid id = running_->id;
    running_.reset();
    auto found = std::find_if(copies_.begin(), copies_.end(),
                              [&id](const Copy& c) { return c.listed.id == id; });
    if (found == copies_.end())
        return std::nullopt;
    Copy copy = std::move(*found);
    copies_.erase(found);
    return copy;
}

std::vector<LargeCopies::Copy> LargeCopies::takeAll() {
    // From here isRunning() is false even for a write that has not ended yet.
    running_.reset();
    return std::exchange(copies_, {});
}

} // namespace tandle
