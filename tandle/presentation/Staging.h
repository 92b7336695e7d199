#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Uuid.h"

#include <functional>
#include <optional>
#include <vector>

namespace tandle {

// The rows a presentation has picked for a paste stack or a merged copy: ids in pick order, each
// at most once, and the anchor of range picks. Ids, not items, so a pick survives a filter that
// hides its row. Rows are the presentation's shown list, top to bottom. Main thread only.
class Staging {
public:
    // How a keyboard range is ordered: from its anchor towards the new row (popover, compact
    // list), or top to bottom whatever the direction (spotlight panel).
    enum class RangeOrder { fromAnchor, listOrder };
    // What "pick everything" does: append the shown rows not yet picked (popover, side dock), or
    // replace the picks with every shown row (compact list).
    enum class SelectAll { appendMissing, replace };

    const std::vector<Uuid>& picks() const { return picks_; }
    const std::optional<Uuid>& anchor() const { return anchor_; }
    bool isEmpty() const { return picks_.empty(); }
    int count() const { return static_cast<int>(picks_.size()); }
    bool contains(const Uuid& id) const;
    // 0-based place in the pick order.
    std::optional<int> indexOf(const Uuid& id) const;
    bool operator==(const Staging&) const = default;

    // Unpicks a picked id (an anchor on it moves to the last remaining pick), else appends it
    // and makes it the anchor.
    void togglePick(const Uuid& id);
    // A Shift-click: the rows from the anchor (else the last pick) to the clicked row. When every
    // row of it but the anchor is already picked they are unpicked; otherwise the missing rows
    // are appended in `order`. Without an anchor, or with either row not shown, a toggle.
    void extendTo(const Uuid& clicked, const std::vector<ClipboardItem>& rows,
                  RangeOrder order = RangeOrder::fromAnchor);
    // A keyboard range: the picks become exactly rows[from...to]. Both must be valid indexes.
    void setRange(int from, int to, const std::vector<ClipboardItem>& rows, RangeOrder order);
    // Every shown row; the anchor becomes the last pick (none when nothing is picked).
    void selectAll(const std::vector<ClipboardItem>& rows, SelectAll mode);
    void setAnchor(std::optional<Uuid> id) { anchor_ = id; }
    void append(const Uuid& id);
    // Empties the picks; the side dock's Escape keeps the anchor.
    void clear(bool keepAnchor = false);
    // Drops the ids for which `exists` is false; a dropped anchor becomes the last remaining
    // pick. An anchor whose item still exists stays, shown or not.
    void retainExisting(const std::function<bool(const Uuid&)>& exists);

    // The picks whose rows are shown, in pick order.
    std::vector<ClipboardItem> shownItems(const std::vector<ClipboardItem>& rows) const;
    // The picks resolved by `lookup` (the store's window, then its database), in pick order,
    // skipping those that no longer resolve.
    std::vector<ClipboardItem>
    resolve(const std::function<std::optional<ClipboardItem>(const Uuid&)>& lookup) const;

private:
    void anchorOnLastPick();

    std::vector<Uuid> picks_;
    std::optional<Uuid> anchor_;
};

// The 0-based index of the first row with that id.
std::optional<int> rowIndex(const std::vector<ClipboardItem>& rows, const Uuid& id);

} // namespace tandle
