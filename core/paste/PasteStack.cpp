/*
 * Steps a cursor through a list of items and reports changes through one callback. Starting fills
 * the list, stepping and jumping move the cursor, pruning shrinks the list and cancelling empties
 * it; the fields are updated before the callback runs. In queue mode the cursor may rest at
 * total(), one past the last item, while in loop mode the modulo keeps it on an item.
 */
#include "core/paste/PasteStack.h"

#include <algorithm>

namespace tandle {

int PasteStack::position() const {
    return std::min(total(), cursor_ + 1);
}

bool PasteStack::isActive() const {
    if (items_.empty()) {
        return false;
    }
    return isLooping_ || cursor_ < total();
}

int PasteStack::remaining() const {
    return std::max(0, total() - cursor_);
}

void PasteStack::start(std::vector<ClipboardItem> items, bool looping) {
    items_ = std::move(items);
    cursor_ = 0;
    isLooping_ = looping;
    fire();
}

std::optional<ClipboardItem> PasteStack::next() {
    if (items_.empty()) {
        return std::nullopt;
    }
    if (isLooping_) {
        cursor_ = (cursor_ + 1) % total();
    } else {
        if (cursor_ >= total()) {
            return std::nullopt;
        }
        // With three items and the cursor at 2 this gives 3: the callback still runs, but
        // current() finds no item.
        ++cursor_;
    }
    fire();
    return current();
}

std::optional<ClipboardItem> PasteStack::previous() {
    if (items_.empty()) {
        return std::nullopt;
    }
    if (isLooping_) {
        // Adding total() keeps the operand from going negative: with five items, stepping back
        // from 0 gives (0 - 1 + 5) % 5 = 4.
        cursor_ = (cursor_ - 1 + total()) % total();
    } else {
        if (cursor_ >= total()) {
            return std::nullopt;
        }
        cursor_ = std::max(0, cursor_ - 1);
    }
    fire();
    return current();
}

std::optional<ClipboardItem> PasteStack::jump(int index) {
    if (!isActive() || index < 0 || index >= total()) {
        return std::nullopt;
    }
    cursor_ = index;
    fire();
    return current();
}

void PasteStack::prune(const std::unordered_set<Uuid>& presentIds) {
    pruneKeeping([&](const ClipboardItem& item) { return presentIds.contains(item.id); });
}

void PasteStack::pruneKeeping(const std::function<bool(const ClipboardItem&)>& stillPresent) {
    std::vector<ClipboardItem> kept;
    kept.reserve(items_.size());
    // Where the cursor lands: the current item if kept, else the first kept item after it.
    int keptBeforeCursor = 0;
    for (int i = 0; i < total(); ++i) {
        if (!stillPresent(items_[i])) {
            continue;
        }
        // For A, B, C, D with the cursor on C, dropping A and C leaves B, D and a count of 1, so
        // the cursor lands on D.
        if (i < cursor_) {
            ++keptBeforeCursor;
        }
        kept.push_back(items_[i]);
    }
    if (kept.size() == items_.size()) {
        return;
    }
    if (kept.empty()) {
        cancel();
        return;
    }
    const int newCount = static_cast<int>(kept.size());
    if (cursor_ >= total()) {
        cursor_ = newCount; // a used-up queue stays used up
    } else {
        // At the end of the list, the last kept item.
        cursor_ = std::min(keptBeforeCursor, newCount - 1);
    }
    items_ = std::move(kept);
    fire();
}

void PasteStack::cancel() {
    items_.clear();
    cursor_ = 0;
    isLooping_ = false;
    fire();
}

void PasteStack::fire() const {
    if (onChange_) {
        onChange_();
    }
}

std::optional<ClipboardItem> PasteStack::current() const {
    if (cursor_ < 0 || cursor_ >= total()) {
        return std::nullopt;
    }
    return items_[static_cast<std::size_t>(cursor_)];
}

} // namespace tandle
