/*
 * Holds the complete text of the item followed last, with the listed beginning standing in until
 * the store answers. A store change reads a cut text again, and an answer is dropped once a newer
 * request was made or the object is gone.
 */
#include "tandle/spotlight/SpotlightWholeText.h"

#include "core/store/HistoryStore.h"

namespace tandle {

SpotlightWholeText::SpotlightWholeText(HistoryStore& store) : store_(store) {
    storeChanged_ = store_.changed.connect([this] {
        if (item_ && item_->isTextTruncated)
            read();
    });
}

SpotlightWholeText::~SpotlightWholeText() {
    *alive_ = false;
}

void SpotlightWholeText::follow(const ClipboardItem& item) {
    const bool same = item_ && item_->id == item.id && item_->text == item.text &&
                      item_->isTextTruncated == item.isTextTruncated;
    item_ = item;
    if (same)
        return;
    text_ = item.text;
    whole_ = !item.isTextTruncated || !item.text;
    ++revision_;
    ++request_; // a read still on its way is for what was followed before
    if (!whole_)
        read();
}

void SpotlightWholeText::read() {
    const std::uint64_t request = ++request_;
    store_.loadFullText(*item_, [this, alive = alive_, request](std::optional<std::string> text) {
        if (!*alive || request != request_)
            return;
        // An unchanged text stays quiet only if it was already whole; the first answer has to set
        // whole_ even when it equals the listed text.
        if (whole_ && text == text_)
            return;
        text_ = std::move(text);
        whole_ = true;
        ++revision_;
        if (onChange)
            onChange();
    });
}

} // namespace tandle
