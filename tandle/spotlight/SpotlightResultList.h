#pragma once

#include "core/support/Date.h"
#include "core/support/Signal.h"
#include "tandle/presentation/Paging.h"

#include <QImage>
#include <QListView>

#include <functional>
#include <optional>
#include <set>

namespace tandle {

class Executor;
class SpotlightHUDModel;
class SpotlightResultModel;
class Uuid;
struct ClipboardItem;
struct SpotlightHUDState;

// The result list: a list view over the panel's listed rows that paints only the rows in view.
// Clicks, hover and the context menu go to the panel's actions; the highlighted row is kept
// centred; a row coming into view among the last five asks for the next page of older rows on
// the next turn of the main queue.
class SpotlightResultList : public QListView {
    Q_OBJECT
public:
    static constexpr int pagingThreshold = 5;
    // The source application's icon (null for none) and the time the rows count from.
    struct Sources {
        std::function<QImage(const ClipboardItem&)> icon;
        std::function<Date()> now;
    };

    SpotlightResultList(SpotlightHUDModel& panel, Executor& executor, Sources sources,
                        QWidget* parent = nullptr);
    ~SpotlightResultList() override;

    SpotlightResultModel& resultModel() const { return *rows_; }
    // The rows whose rectangles meet the viewport, top to bottom.
    std::vector<int> rowsInView() const;
    // The visual rectangle of a row, for tests and the gallery.
    QRect rowRect(int row) const { return visualRect(model()->index(row, 0)); }
    // Where a choice under way is marked on the row of `item`, in `host`'s coordinates; none
    // while the row is not wholly in view (ChoiceMarkPlaces).
    std::optional<QRect> choiceMarkFrame(const Uuid& item, const QWidget& host) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void stateChanged(const SpotlightHUDState& before);
    void click(QMouseEvent* event, int clickCount);
    void reportRowsInView();

    SpotlightHUDModel& panel_;
    SpotlightResultModel* rows_;
    PagingPolicy paging_;
    std::set<std::string> inView_; // by item id: a row that stays listed does not come again
    Connection changed_;
    Connection storeChanged_;
};

} // namespace tandle
