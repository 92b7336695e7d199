#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/popover/RowContent.h"
#include "tandle/popover/RowPresentation.h"
#include "tandle/presentation/ChoiceMark.h"

#include <QScrollArea>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QVBoxLayout;

namespace tandle {

class HistoryRow;

// The scrolling list of rows. Rows are built lazily, as the list scrolls towards them, and kept
// by item id, so a change of the history adds, moves or drops rows without rebuilding the others.
class PopoverHistoryList final : public QScrollArea, public ChoiceMarkPlaces {
public:
    // How a row looks: the item and its 1-based number.
    using Presenter = std::function<RowPresentation(const ClipboardItem&, int number)>;

    PopoverHistoryList(RowEnvironment& env, QWidget* parent = nullptr);

    // Each row that comes into view reports its 0-based index here.
    std::function<void(int index)> onRowCameIntoView;

    void setRows(std::vector<ClipboardItem> rows, Presenter presenter, const ThemePalette& palette);
    // The same rows, of which only those with the given ids look different: only they are
    // presented and drawn again. Rows built later use the new presenter.
    void presentAgain(const std::vector<Uuid>& ids, Presenter presenter);
    const std::vector<ClipboardItem>& rows() const { return rows_; }
    // Centres the row with that id, building the rows up to it when needed.
    void scrollToRow(const Uuid& id);

    // The built rows, top to bottom; never more than the shown items.
    std::vector<HistoryRow*> builtRows() const;
    HistoryRow* row(const Uuid& id) const;
    int shownCount() const { return static_cast<int>(rows_.size()); }
    // Where a choice under way is marked on the row of `item`: over its Ctrl+number hint, in
    // `host`'s coordinates; none while the row is not wholly in view (ChoiceMarkPlaces).
    std::optional<QRect> choiceMarkFrame(const Uuid& item, const QWidget& host) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void buildUpTo(int count);
    void buildVisible();
    void reportVisible();
    void settleLayout();
    void place(int index);

    RowEnvironment& env_;
    QWidget* content_;
    QVBoxLayout* column_;
    std::vector<ClipboardItem> rows_;
    Presenter presenter_;
    ThemePalette palette_;
    std::map<Uuid, HistoryRow*> built_;
    int builtCount_ = 0;
    std::set<Uuid> inView_;
};

} // namespace tandle
