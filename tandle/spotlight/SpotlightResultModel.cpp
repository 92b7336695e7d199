/*
 * Presents the panel's displayed items as a flat Qt list model. It stores only the item ids, in
 * order, and reads the contents from the panel's state when asked. sync() compares the stored ids
 * with the state and announces the difference to the views, so it has to run after the displayed
 * items change.
 */
#include "tandle/spotlight/SpotlightResultModel.h"

#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightRowPresentation.h"

#include <algorithm>

namespace tandle {

SpotlightResultModel::SpotlightResultModel(SpotlightHUDModel& panel, QObject* parent)
    : QAbstractListModel(parent), panel_(panel) {
    sync();
}

// Counts the stored ids and not the panel's items, so the count changes only when sync() announces
// it.
int SpotlightResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(ids_.size());
}

// Checked against both lists, since the state may be shorter than the ids until the next sync().
// The pointer leads into the panel's state, so do not keep it across a change.
const ClipboardItem* SpotlightResultModel::item(int row) const {
    const auto& items = panel_.state().displayedItems;
    if (row < 0 || row >= int(ids_.size()) || row >= int(items.size()))
        return nullptr;
    return &items[std::size_t(row)];
}

std::optional<int> SpotlightResultModel::rowOf(const Uuid& id) const {
    const auto found = std::find(ids_.begin(), ids_.end(), id);
    if (found == ids_.end())
        return std::nullopt;
    return static_cast<int>(found - ids_.begin());
}

QVariant SpotlightResultModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ClipboardItem* row = item(index.row());
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (row->kind == ItemKind::image)
            return row->sourceAppName ? QString::fromStdString(*row->sourceAppName)
                                      : QStringLiteral("Image");
        return row->text ? spotlightRowTitle(*row->text) : QString();
    case ItemIDRole:
        return QString::fromStdString(row->id.toString());
    default:
        return {};
    }
}

// The size check refuses the shortcut while the stored rows still lag behind the state.
bool SpotlightResultModel::onlyHighlightMoved(const SpotlightHUDState& before) const {
    const SpotlightHUDState& s = panel_.state();
    // The dimming touches only the highlighted row.
    return s.hoveredID == before.hoveredID && s.staging.picks() == before.staging.picks() &&
           s.displayedItems == before.displayedItems && ids_.size() == s.displayedItems.size();
}

// Going from a, b to a, b, c, d inserts rows 2 to 3. A removal or a new order resets the model.
void SpotlightResultModel::sync() {
    const auto& items = panel_.state().displayedItems;
    std::vector<Uuid> ids;
    ids.reserve(items.size());
    for (const ClipboardItem& row : items)
        ids.push_back(row.id);
    if (ids == ids_) {
        // An empty list has no first or last index to report.
        if (!ids_.empty())
            emit dataChanged(index(0), index(int(ids_.size()) - 1));
        return;
    }
    // Paging appends older rows below the ones shown: insert them, keep the rest.
    if (ids.size() > ids_.size() && std::equal(ids_.begin(), ids_.end(), ids.begin())) {
        beginInsertRows({}, int(ids_.size()), int(ids.size()) - 1);
        ids_ = std::move(ids);
        endInsertRows();
        return;
    }
    beginResetModel();
    ids_ = std::move(ids);
    endResetModel();
}

} // namespace tandle
