/*
 * Keeps an ordered list of picked ids and an anchor from which range picks start. Single toggles
 * move the anchor, while range picks leave it in place, so several ranges can grow from one row.
 * The shown rows are passed in on each call and never stored; ids are matched to them by linear
 * search. The anchor need not be a pick itself.
 */
#include "tandle/presentation/Staging.h"

#include <algorithm>

namespace tandle {

std::optional<int> rowIndex(const std::vector<ClipboardItem>& rows, const Uuid& id) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return static_cast<int>(i);
    return std::nullopt;
}

bool Staging::contains(const Uuid& id) const {
    return std::find(picks_.begin(), picks_.end(), id) != picks_.end();
}

std::optional<int> Staging::indexOf(const Uuid& id) const {
    const auto it = std::find(picks_.begin(), picks_.end(), id);
    if (it == picks_.end())
        return std::nullopt;
    return static_cast<int>(it - picks_.begin());
}

void Staging::anchorOnLastPick() {
    anchor_ = picks_.empty() ? std::nullopt : std::optional<Uuid>(picks_.back());
}

void Staging::append(const Uuid& id) {
    if (!contains(id))
        picks_.push_back(id);
}

void Staging::togglePick(const Uuid& id) {
    const auto it = std::find(picks_.begin(), picks_.end(), id);
    if (it == picks_.end()) {
        picks_.push_back(id);
        anchor_ = id;
        return;
    }
    // Erased first, so that a moved anchor lands on a pick that remains.
    picks_.erase(it);
    if (anchor_ == id)
        anchorOnLastPick();
}

void Staging::extendTo(const Uuid& clicked, const std::vector<ClipboardItem>& rows,
                       RangeOrder order) {
    // A local copy: falling back to the last pick does not set anchor_.
    std::optional<Uuid> anchor = anchor_;
    if (!anchor && !picks_.empty())
        anchor = picks_.back();
    if (!anchor) {
        togglePick(clicked);
        return;
    }
    const auto from = rowIndex(rows, *anchor);
    const auto to = rowIndex(rows, clicked);
    if (!from || !to) {
        togglePick(clicked);
        return;
    }
    // Walks from the anchor to the clicked row, either way, so range[0] is the anchor. With the
    // anchor at row 3 and a click on row 1, it holds rows 3, 2, 1.
    const int step = *to >= *from ? 1 : -1;
    std::vector<Uuid> range;
    for (int i = *from;; i += step) {
        range.push_back(rows[static_cast<std::size_t>(i)].id);
        if (i == *to)
            break;
    }
    // A click on the anchor itself gives a range of one, for which all_of is true over nothing;
    // this check sends it on to be appended instead.
    const bool hasOthers = range.size() > 1;
    const bool othersPicked = std::all_of(range.begin() + 1, range.end(),
                                          [this](const Uuid& id) { return contains(id); });
    if (hasOthers && othersPicked) {
        std::erase_if(picks_, [&](const Uuid& id) {
            return std::find(range.begin() + 1, range.end(), id) != range.end();
        });
        return;
    }
    // Only after the unpick test, which relies on the anchor being first. Rows 3, 2, 1 become 1,
    // 2, 3.
    if (order == RangeOrder::listOrder && *to < *from)
        std::reverse(range.begin(), range.end());
    for (const Uuid& id : range)
        append(id);
}

void Staging::setRange(int from, int to, const std::vector<ClipboardItem>& rows, RangeOrder order) {
    if (order == RangeOrder::listOrder && to < from)
        std::swap(from, to);
    // The end test comes after the push, so equal indexes pick one row.
    const int step = to >= from ? 1 : -1;
    picks_.clear();
    for (int i = from;; i += step) {
        picks_.push_back(rows[static_cast<std::size_t>(i)].id);
        if (i == to)
            break;
    }
}

void Staging::selectAll(const std::vector<ClipboardItem>& rows, SelectAll mode) {
    if (mode == SelectAll::replace)
        picks_.clear();
    // When appending, earlier picks keep their places: picks C, A with rows A, B, C become C, A,
    // B, anchored on B.
    for (const ClipboardItem& row : rows)
        append(row.id);
    anchorOnLastPick();
}

void Staging::clear(bool keepAnchor) {
    picks_.clear();
    if (!keepAnchor)
        anchor_.reset();
}

void Staging::retainExisting(const std::function<bool(const Uuid&)>& exists) {
    // Picks are pruned before the anchor is checked, so its replacement is one that exists.
    std::erase_if(picks_, [&](const Uuid& id) { return !exists(id); });
    if (anchor_ && !exists(*anchor_))
        anchorOnLastPick();
}

std::vector<ClipboardItem> Staging::shownItems(const std::vector<ClipboardItem>& rows) const {
    std::vector<ClipboardItem> items;
    for (const Uuid& id : picks_)
        if (const auto i = rowIndex(rows, id))
            items.push_back(rows[static_cast<std::size_t>(*i)]);
    return items;
}

std::vector<ClipboardItem>
Staging::resolve(const std::function<std::optional<ClipboardItem>(const Uuid&)>& lookup) const {
    std::vector<ClipboardItem> items;
    for (const Uuid& id : picks_)
        if (auto item = lookup(id))
            items.push_back(std::move(*item));
    return items;
}

} // namespace tandle
