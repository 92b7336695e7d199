/*
 * Keeps the newest unwritten text of each row in a vector that doubles as the queue. A started
 * write is copied into running_ but stays in the vector, so lookups still find its text until
 * finish takes it out. Only one write runs at a time: after start, finish or takeAll must come
 * before the next start gives anything.
 */
#include "core/store/TextWrites.h"

#include <algorithm>
#include <utility>

namespace tandle {

void TextWrites::put(const Uuid& id, std::string text) {
    auto shared = std::make_shared<const std::string>(std::move(text));
    auto found =
        std::find_if(writes_.begin(), writes_.end(), [&id](const Write& w) { return w.id == id; });
    if (found != writes_.end())
        found->text = std::move(shared);
    else
        writes_.push_back({id, std::move(shared)});
}

std::shared_ptr<const std::string> TextWrites::text(const Uuid& id) const {
    auto found =
        std::find_if(writes_.begin(), writes_.end(), [&id](const Write& w) { return w.id == id; });
    return found == writes_.end() ? nullptr : found->text;
}

void TextWrites::remove(const Uuid& id) {
    std::erase_if(writes_, [&id](const Write& w) { return w.id == id; });
}

std::optional<TextWrites::Write> TextWrites::start() {
    if (running_ || writes_.empty())
        return std::nullopt;
    // The row that waited longest goes first; a newer edit of a row takes its place in line.
    running_ = writes_.front();
    return running_;
}

bool TextWrites::finish(const Write& write) {
    running_.reset();
    // This compares pointers, not characters. Each put allocates a new string, so even an
    // identical edit made during the write counts as newer and stays queued.
    auto found = std::find_if(writes_.begin(), writes_.end(), [&write](const Write& w) {
        return w.id == write.id && w.text == write.text;
    });
    if (found == writes_.end())
        return false;
    writes_.erase(found);
    return true;
}

std::vector<TextWrites::Write> TextWrites::takeAll() {
    running_.reset();
    return std::exchange(writes_, {});
}

} // namespace tandle
