#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Uuid.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace tandle {

class SpotlightHUDModel;
struct SpotlightHUDState;

// The panel's listed rows (displayedItems) as a list model for the result list. It holds only
// the rows' ids: a grown list inserts the new rows, another list resets, and a change of state
// (picks, hover, highlight) repaints the rows in view. The delegate reads the rows from the panel.
class SpotlightResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ItemIDRole = Qt::UserRole + 1 };

    explicit SpotlightResultModel(SpotlightHUDModel& panel, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Brings the rows up to the panel's displayedItems.
    void sync();
    // Whether the rows look as they did in `before` but for the highlight (where it is, whether
    // it is dimmed): the same rows, picks and hover.
    bool onlyHighlightMoved(const SpotlightHUDState& before) const;
    const ClipboardItem* item(int row) const;
    // The row of the item with that id; none when it is not listed.
    std::optional<int> rowOf(const Uuid& id) const;

private:
    SpotlightHUDModel& panel_;

    std::vector<Uuid> ids_;
};

} // namespace tandle
