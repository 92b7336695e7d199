/*
 * Shows the panel's listed rows and turns mouse input into calls on the panel. It keeps no
 * selection of its own: a click goes to the panel, the panel's changed signal comes back with the
 * earlier state, and stateChanged then updates the row model, scrolls and reports the rows in
 * view. Those reports, also made after scrolling, resizing and showing, feed the paging policy
 * that asks the panel for older rows. The delegate fetches what it paints through callbacks, so it
 * works from the panel's current state.
 */
#include "tandle/spotlight/SpotlightResultList.h"

#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/presentation/ChoiceMark.h"
#include "tandle/presentation/MenuEntry.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightResultModel.h"
#include "tandle/spotlight/SpotlightRowDelegate.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

namespace tandle {

SpotlightResultList::SpotlightResultList(SpotlightHUDModel& panel, Executor& executor,
                                         Sources services, QWidget* parent)
    : QListView(parent), panel_(panel), rows_(new SpotlightResultModel(panel, this)),
      paging_(
          executor, [this] { panel_.loadMore(); }, pagingThreshold) {
    setObjectName(QStringLiteral("resultList"));
    setModel(rows_);
    SpotlightRowDelegate::Sources sources;
    sources.item = [this](int row) { return rows_->item(row); };
    // The clock is copied into the callback. Where the caller gave none, the system clock is used.
    sources.present = [this, now = services.now](const ClipboardItem& item, int row) {
        return presentSpotlightRow({item, row, panel_.state(), panel_.showTimestamps(),
                                    panel_.store().folders.get(), panel_.isMissingOnDisk(item),
                                    now ? now() : SystemClock::shared().now()});
    };
    // Resolved anew at each call, so a changed theme needs no new delegate.
    sources.palette = [this] { return ThemePalette::forSetting(panel_.appTheme(), palette()); };
    sources.icon = std::move(services.icon);
    setItemDelegate(new SpotlightRowDelegate(std::move(sources), this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The highlight is the panel's selectedIndex, and Qt's own selection would be a second one
    // beside it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus); // the search field keeps the keyboard
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setSpacing(SpotlightRowDelegate::rowSpacing / 2);
    setViewportMargins(6, 6, 6, 6);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    changed_ =
        panel_.changed.connect([this](const SpotlightHUDState& before) { stateChanged(before); });
    // A change of the history may change what rows show besides their items (a tag's name, a
    // file gone): all of them are drawn again, whatever the state does.
    storeChanged_ = panel_.store().changed.connect([this] { viewport()->update(); });
}

SpotlightResultList::~SpotlightResultList() = default;

// The panel already holds the new state when this runs, and `before` is the one it replaced. The
// order matters: rows are brought up to date first, then scrolled, then reported.
void SpotlightResultList::stateChanged(const SpotlightHUDState& before) {
    const SpotlightHUDState& s = panel_.state();
    if (rows_->onlyHighlightMoved(before)) {
        // Rows reported changed would be laid out and drawn again, all of them: only the row
        // the highlight left and the one it reached are drawn again.
        for (const int row : {before.selectedIndex, s.selectedIndex})
            if (row >= 0 && row < rows_->rowCount())
                viewport()->update(visualRect(rows_->index(row)));
    } else {
        rows_->sync();
    }
    // Scrolls only when the highlight moved, so other changes leave the list where the user
    // scrolled it. The bounds check skips an index that has no row, such as -1.
    if (s.selectedIndex != before.selectedIndex && s.selectedIndex >= 0 &&
        s.selectedIndex < rows_->rowCount())
        scrollTo(rows_->index(s.selectedIndex), QAbstractItemView::PositionAtCenter);
    // Rows may come into view without any scrolling, for instance when the list is replaced.
    reportRowsInView();
}

// Goes from the item to its row, to the mark's square in the viewport, and to the host's
// coordinates. An item that is not listed gives none.
std::optional<QRect> SpotlightResultList::choiceMarkFrame(const Uuid& item,
                                                          const QWidget& host) const {
    constexpr int side = ChoiceMark::squareSide;
    const std::optional<int> row = rows_->rowOf(item);
    if (!row)
        return std::nullopt;
    return frameWithin(*viewport(), SpotlightRowDelegate::choiceMarkFrame(rowRect(*row), side),
                       host);
}

// Starts at the row under the top middle of the viewport. If that point hits no row, such as a
// gap, it starts from row 0 and passes over the rows above. In a viewport 300 high, whose bottom
// is 299, a row spanning 280 to 319 counts and one starting at 300 ends the search.
std::vector<int> SpotlightResultList::rowsInView() const {
    std::vector<int> rows;
    const QRect view = viewport()->rect();
    const QModelIndex first = indexAt(QPoint(view.width() / 2, 0));
    int row = first.isValid() ? first.row() : 0;
    for (; row < rows_->rowCount(); ++row) {
        const QRect rect = visualRect(rows_->index(row));
        if (rect.top() > view.bottom())
            break;
        if (rect.bottom() >= view.top())
            rows.push_back(row);
    }
    return rows;
}

// Passes on only the rows that were not in view at the last report. If a, b and c were in view and
// now b, c and d are, only d is reported. A row that left the view is reported again when it
// returns.
void SpotlightResultList::reportRowsInView() {
    if (!isVisible())
        return;
    std::set<std::string> now;
    const int count = rows_->rowCount();
    for (int row : rowsInView()) {
        const std::string id = rows_->data(rows_->index(row), SpotlightResultModel::ItemIDRole)
                                   .toString()
                                   .toStdString();
        now.insert(id);
        if (!inView_.count(id))
            paging_.rowCameIntoView(row, count);
    }
    inView_ = std::move(now);
}

// Clicks beside the rows and those of other buttons are dropped. The base class is not called, so
// Qt's own click handling does not run.
void SpotlightResultList::click(QMouseEvent* event, int clickCount) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    // The keyboard's modifiers as they are now: ⇧ is Shift, ⌘ is Ctrl.
    const Qt::KeyboardModifiers mods = event->modifiers();
    panel_.handleRowClick(index.row(), {mods.testFlag(Qt::ShiftModifier),
                                        mods.testFlag(Qt::ControlModifier), clickCount});
}

void SpotlightResultList::mousePressEvent(QMouseEvent* event) {
    click(event, 1);
}

// Qt sends an ordinary press before the double click, so the panel gets a count of 1 and then a
// count of 2.
void SpotlightResultList::mouseDoubleClickEvent(QMouseEvent* event) {
    click(event, 2);
}

// The base class did not see the press, so it does not get the release either.
void SpotlightResultList::mouseReleaseEvent(QMouseEvent*) {}

void SpotlightResultList::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Over a row, that row is hovered. Between or below the rows the hover is cleared, if there is
    // one.
    if (const ClipboardItem* item = index.isValid() ? rows_->item(index.row()) : nullptr)
        panel_.setHoveredRow(item->id, true);
    else if (panel_.state().hoveredID)
        panel_.setHoveredRow(panel_.state().hoveredID, false);
}

// No more moves arrive once the pointer is outside, so the last row would otherwise stay hovered.
void SpotlightResultList::leaveEvent(QEvent* event) {
    QListView::leaveEvent(event);
    if (panel_.state().hoveredID)
        panel_.setHoveredRow(panel_.state().hoveredID, false);
}

void SpotlightResultList::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    const ClipboardItem* item = index.isValid() ? rows_->item(index.row()) : nullptr;
    if (!item)
        return;
    // Built for the row it was opened on; the highlight stays where it is.
    QMenu* menu = buildMenu(panel_.rowContextMenu(*item), this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// The base class moves the contents first, because the report reads the rows' positions.
void SpotlightResultList::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    reportRowsInView();
}

void SpotlightResultList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    reportRowsInView();
}

void SpotlightResultList::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    // Item views put their layout off, so it is done now to give the report real row rectangles.
    doItemsLayout();
    reportRowsInView();
}

} // namespace tandle
