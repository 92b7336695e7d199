#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/dock/SidePanelCell.h"

#include <QScrollArea>

#include <set>
#include <vector>

class QBoxLayout;

namespace tandle {

class SidePanelModel;

// The dock's list area: a vertical list of rows (left and right edges) or a horizontal strip of
// 190 × 105 cards (bottom edge), newest first. Cells follow items, not positions: they are
// rebuilt only when the shown items change and otherwise just take new flags. The selected cell
// is scrolled to the centre whenever the selection moves; a cell coming into view asks the model
// for older rows; hover, click and the hover buttons go to the model.
class SidePanelList : public QScrollArea {
    Q_OBJECT
public:
    SidePanelList(SidePanelModel& model, SidePanelCellServices& services,
                  QWidget* parent = nullptr);

    // The row menu, shown on a secondary click on any cell (left empty until it exists).
    std::function<void(const ClipboardItem&, QPoint global)> contextMenu;

    // Takes the shown items and the model's state; `form` follows the edge. Each call also
    // brings the cells' times and missing-file badges up to date.
    void sync(SidePanelCellForm form, const std::vector<ClipboardItem>& items);
    // Centres the cell at `index`; nothing for an index outside the list.
    void scrollToSelection(int index);

    SidePanelCellForm form() const { return form_; }
    int cellCount() const { return static_cast<int>(cells_.size()); }
    SidePanelCell* cell(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rebuild(const std::vector<ClipboardItem>& items);
    std::vector<bool> missingOnDisk(const std::vector<ClipboardItem>& items) const;
    SidePanelCellFlags flagsFor(int index, const ClipboardItem& item) const;
    void reportVisibleCells();

    SidePanelModel& model_;
    SidePanelCellServices& services_;
    SidePanelCellForm form_ = SidePanelCellForm::row;
    QWidget* content_ = nullptr;
    QBoxLayout* stack_ = nullptr;
    std::vector<SidePanelCell*> cells_;
    std::vector<ClipboardItem> items_;
    std::vector<bool> missing_; // whether each cell was built with its missing-file badge
    QString theme_;
    QString paletteKey_; // the colours the cells were built in
    bool showTimestamps_ = true;
    std::set<std::string> reported_; // cells that came into view since the last rebuild
};

} // namespace tandle
