#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Uuid.h"

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace tandle {

// The paste queue: items picked in a view, pasted one after another. Main thread only.
//
// Queue mode: live while cursor < total; stepping past the last item uses it up
// (cursor == total) until the next start or cancel. Loop mode: live whenever it has items and
// the cursor wraps in both directions.
class PasteStack {
public:
    PasteStack() = default;
    PasteStack(const PasteStack&) = delete;
    PasteStack& operator=(const PasteStack&) = delete;

    const std::vector<ClipboardItem>& items() const { return items_; }
    int cursor() const { return cursor_; }
    bool isLooping() const { return isLooping_; }

    // Called after every change, once, with the fields already updated. The handler may read
    // the stack but must not change it.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    int total() const { return static_cast<int>(items_.size()); }
    // 1-based position for "2 of 5": 0 when empty, total once a queue is used up.
    int position() const;
    bool isActive() const;
    // Items left including the current one, never below 0.
    int remaining() const;

    // Replaces the items, cursor 0; fires even for an empty list.
    void start(std::vector<ClipboardItem> items, bool looping);
    // Each returns the item now under the cursor, or nothing (and no change, no callback) when
    // there is nowhere to go. A queue's last advance fires and returns nothing.
    std::optional<ClipboardItem> next();
    std::optional<ClipboardItem> previous();
    std::optional<ClipboardItem> jump(int index);

    // Drops the items whose id is not in `presentIds`, keeping the cursor on the same item
    // where it can. Fires once when anything was dropped.
    void prune(const std::unordered_set<Uuid>& presentIds);
    // The same rules, asking `stillPresent` of each item (e.g. whether the store can copy it).
    void pruneKeeping(const std::function<bool(const ClipboardItem&)>& stillPresent);

    void cancel();

private:
    void fire() const;
    std::optional<ClipboardItem> current() const;

    std::vector<ClipboardItem> items_;
    int cursor_ = 0;
    bool isLooping_ = false;
    std::function<void()> onChange_;
};

} // namespace tandle
