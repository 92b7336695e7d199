#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tandle {

class HistoryStore;

// The complete text of the item the spotlight's preview shows. The list holds a long text cut to
// its beginning; the whole one is read off the main thread, the beginning standing in until it
// comes. Only the answer for the item followed last is taken, and a change of the history reads
// the followed item again (an edit may have changed its end alone).
class SpotlightWholeText {
public:
    explicit SpotlightWholeText(HistoryStore& store);
    ~SpotlightWholeText();
    SpotlightWholeText(const SpotlightWholeText&) = delete;
    SpotlightWholeText& operator=(const SpotlightWholeText&) = delete;

    // The item shown now; a read starts when it is another item or its listed text changed.
    void follow(const ClipboardItem& item);
    // The followed item's text: whole once read, its listed beginning before.
    const std::optional<std::string>& text() const { return text_; }
    // Whether text() is all there is to read: at once for a text the list holds whole; for a cut
    // one once its read answered (with its beginning alone when the row is gone).
    bool isWhole() const { return whole_; }
    // Changes whenever text() or isWhole() does.
    std::uint64_t revision() const { return revision_; }
    // Runs on the main thread after a read changed text() or isWhole().
    std::function<void()> onChange;

private:
    void read();

    HistoryStore& store_;
    std::optional<ClipboardItem> item_;
    std::optional<std::string> text_;
    bool whole_ = true;
    std::uint64_t request_ = 0;
    std::uint64_t revision_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Connection storeChanged_;
};

} // namespace tandle
