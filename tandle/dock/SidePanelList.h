#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/dock/SidePanelCell.h"

#include <QScrollArea>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QBoxLayout;

namespace tandle {

class SidePanelModel;

// The dock's list area: a vertical list of rows (left and right edges) or a horizontal strip of
// 190 × 105 cards (bottom edge), newest first. Cells are built lazily, as far as one screenful
// past the visible part, and kept by item: a change of the history adds, moves or drops cells
// and builds afresh only a cell whose item changed; the others just take new flags. A cell is
// never destroyed while it may be handling an event of its own (it goes on the next turn). The
// selected cell is scrolled to the centre whenever the selection moves; a cell coming into view
// asks the model for older rows; hover, click and the hover buttons go to the model.
class SidePanelList : public QScrollArea {
    Q_OBJECT
public:
    SidePanelList(SidePanelModel& model, SidePanelCellServices& services,
                  QWidget* parent = nullptr);

    // The row menu, shown on a secondary click on any cell (left empty until it exists).
    std::function<void(const ClipboardItem&, QPoint global)> contextMenu;

    // Takes the shown items and the model's state; `form` follows the edge. Each call also
    // brings the cells' times and missing-file badges up to date. A call made while the list
    // builds or drops cells (a cell shown or hidden under the pointer gets its enter or leave
    // at once, and the hover redraws the dock) is carried out once that work is done.
    void sync(SidePanelCellForm form, const std::vector<ClipboardItem>& items);
    // Centres the cell at `index`; nothing for an index outside the list.
    void scrollToSelection(int index);

    SidePanelCellForm form() const { return form_; }
    // The cells built so far, from the top: never more than the shown items.
    int cellCount() const { return builtCount_; }
    // The cell of the shown item at `index`; null when it is not built (yet).
    SidePanelCell* cell(int index) const;
    // Where a choice under way is marked on the cell of `item`: at the trailing end of its header
    // line, in `host`'s coordinates; none while the cell is not wholly in view.
    std::optional<QRect> choiceMarkFrame(const Uuid& item, const QWidget& host) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Built {
        SidePanelCell* cell = nullptr;
        bool missing = false; // built with its missing-file badge
    };

    // Runs `work`, then the syncs and the work asked for meanwhile; asked for inside other
    // work, `work` waits for it to end.
    void exclusively(const std::function<void()>& work);
    void syncNow(SidePanelCellForm form, const std::vector<ClipboardItem>& items);
    void arrangeForm();
    void dropAllCells();
    void dropCell(SidePanelCell* cell);
    // Drops the cells of listed items past the built part.
    void dropCellsPastBuilt();
    // Forgets the cells whose items `keep` refuses, then drops them: a hidden cell's leave may
    // reach the model, which must find the list whole.
    void dropCellsUnless(const std::function<bool(const Uuid&)>& keep);
    bool isMissingOnDisk(const ClipboardItem& item) const;
    SidePanelCellFlags flagsFor(int index, const ClipboardItem& item) const;
    SidePanelCell* makeCell(int index);
    // Puts the cell of the item at `index` in its place, built afresh when its item or its
    // missing-file state changed; true when it was built.
    bool place(int index);
    // True when a cell was built.
    bool buildUpTo(int count);
    // Builds cells until they reach a screenful past the visible part.
    void buildNearView();
    void settleLayout();
    void scrollToCentre(int index);
    void reportVisibleCells();

    SidePanelModel& model_;
    SidePanelCellServices& services_;
    SidePanelCellForm form_ = SidePanelCellForm::row;
    QWidget* content_ = nullptr;
    QBoxLayout* stack_ = nullptr;
    std::vector<ClipboardItem> items_;
    std::map<Uuid, Built> built_;
    int builtCount_ = 0; // cells 0 ..< builtCount_ are built and placed
    bool arranged_ = false;
    QString theme_;
    QString paletteKey_; // the colours the cells were built in
    bool showTimestamps_ = true;
    std::set<std::string> reported_; // cells that came into view and are still listed
    int busy_ = 0;                   // depth of exclusively()
    // The latest sync asked for while the list was busy.
    struct Request {
        SidePanelCellForm form;
        std::vector<ClipboardItem> items;
    };
    std::optional<Request> requested_;
    // Work asked for while the list was busy (a scroll or resize as cells go), in order.
    std::vector<std::function<void()>> deferred_;
};

} // namespace tandle
