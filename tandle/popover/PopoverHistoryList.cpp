#include "tandle/popover/PopoverHistoryList.h"

#include "tandle/popover/HistoryRow.h"
#include "tandle/popover/HistoryRowHeader.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tandle {

namespace {

// Rows built beyond the visible part, so scrolling finds them ready.
constexpr int buildAhead = 6;

} // namespace

PopoverHistoryList::PopoverHistoryList(RowEnvironment& env, QWidget* parent)
    : QScrollArea(parent), env_(env), content_(new QWidget), column_(new QVBoxLayout(content_)),
      palette_(AppTheme::tandleCream, ColorScheme::light) {
    setFrameShape(QFrame::NoFrame);
    // The rows are driven from the search field: a click on one leaves the keyboard there.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    column_->setContentsMargins(6, 4, 6, 4);
    column_->setSpacing(2);
    column_->addStretch(1);
    setWidget(content_);
    // The panel's own background shows through; setWidget turns the content's fill on.
    viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
}

void PopoverHistoryList::setRows(std::vector<ClipboardItem> rows, Presenter presenter,
                                 const ThemePalette& palette) {
    rows_ = std::move(rows);
    presenter_ = std::move(presenter);
    palette_ = palette;
    // Drop the rows of items no longer shown; keep the others, re-placed in the new order.
    std::set<Uuid> shown;
    for (const ClipboardItem& item : rows_)
        shown.insert(item.id);
    std::vector<HistoryRow*> dropped;
    for (auto it = built_.begin(); it != built_.end();) {
        if (!shown.contains(it->first)) {
            inView_.erase(it->first);
            dropped.push_back(it->second);
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    // Hidden once forgotten: a row hidden under the pointer gets its leave at once, and the
    // hover it reports must find the rows whole.
    for (HistoryRow* row : dropped) {
        row->hide();
        row->deleteLater(); // it may be running a drag right now
    }
    const int keep = std::min(builtCount_, static_cast<int>(rows_.size()));
    builtCount_ = 0;
    buildUpTo(keep);
    buildVisible();
}

void PopoverHistoryList::presentAgain(const std::vector<Uuid>& ids, Presenter presenter) {
    presenter_ = std::move(presenter);
    for (const Uuid& id : ids) {
        const auto built = built_.find(id);
        if (built == built_.end())
            continue;
        if (const auto index = rowIndex(rows_, id); index && *index < builtCount_)
            built->second->setRow(rows_[static_cast<std::size_t>(*index)], *index + 1,
                                  presenter_(rows_[static_cast<std::size_t>(*index)], *index + 1),
                                  palette_);
    }
}

void PopoverHistoryList::place(int index) {
    const ClipboardItem& item = rows_[static_cast<std::size_t>(index)];
    HistoryRow*& row = built_[item.id];
    if (!row)
        row = new HistoryRow(env_, content_);
    // A row already in its place stays: moving it would lay the whole column out again.
    if (column_->indexOf(row) != index) {
        column_->removeWidget(row);
        column_->insertWidget(index, row);
    }
    row->setRow(item, index + 1, presenter_(item, index + 1), palette_);
    row->show();
}

void PopoverHistoryList::buildUpTo(int count) {
    count = std::min(count, static_cast<int>(rows_.size()));
    for (int i = builtCount_; i < count; ++i)
        place(i);
    builtCount_ = std::max(builtCount_, count);
}

void PopoverHistoryList::buildVisible() {
    // Build until the built rows reach past the bottom of the visible part; their laid-out
    // geometry may lag behind, so their heights are summed from their size hints.
    const int wanted = verticalScrollBar()->value() + viewport()->height();
    const int width = std::max(1, viewport()->width() - 12);
    int bottom = column_->contentsMargins().top();
    for (int i = 0; i < builtCount_; ++i) {
        HistoryRow* row = built_[rows_[static_cast<std::size_t>(i)].id];
        const QSize hint = row->sizeHint();
        bottom += (row->hasHeightForWidth() ? row->heightForWidth(width) : hint.height()) +
                  column_->spacing();
    }
    while (builtCount_ < static_cast<int>(rows_.size()) && bottom <= wanted) {
        const int before = builtCount_;
        buildUpTo(builtCount_ + buildAhead);
        for (int i = before; i < builtCount_; ++i)
            bottom += built_[rows_[static_cast<std::size_t>(i)].id]->sizeHint().height() +
                      column_->spacing();
    }
    settleLayout();
    reportVisible();
}

void PopoverHistoryList::settleLayout() {
    // Let the scroll area take the content's new height before geometry is read.
    content_->layout()->activate();
    QCoreApplication::sendPostedEvents(content_, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(viewport(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
}

void PopoverHistoryList::reportVisible() {
    const QRect visible(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
    std::set<Uuid> now;
    for (int i = 0; i < builtCount_; ++i) {
        const Uuid& id = rows_[static_cast<std::size_t>(i)].id;
        if (!built_[id]->geometry().intersects(visible))
            continue;
        now.insert(id);
        if (!inView_.contains(id) && onRowCameIntoView)
            onRowCameIntoView(i);
    }
    inView_ = std::move(now);
}

void PopoverHistoryList::scrollToRow(const Uuid& id) {
    const auto index = rowIndex(rows_, id);
    if (!index)
        return;
    buildUpTo(*index + 1 + buildAhead);
    settleLayout();
    HistoryRow* target = built_[id];
    const int centre = target->geometry().center().y();
    verticalScrollBar()->setValue(centre - viewport()->height() / 2);
    buildVisible();
}

std::vector<HistoryRow*> PopoverHistoryList::builtRows() const {
    std::vector<HistoryRow*> rows;
    for (int i = 0; i < builtCount_; ++i)
        rows.push_back(built_.at(rows_[static_cast<std::size_t>(i)].id));
    return rows;
}

HistoryRow* PopoverHistoryList::row(const Uuid& id) const {
    const auto it = built_.find(id);
    return it == built_.end() ? nullptr : it->second;
}

std::optional<QRect> PopoverHistoryList::choiceMarkFrame(const Uuid& item,
                                                         const QWidget& host) const {
    const HistoryRow* shown = row(item);
    if (!shown || !shown->isVisible())
        return std::nullopt;
    const HistoryRowHeader& header = *shown->header();
    const int width = header.hintWidth();
    const QPoint hint = header.mapTo(viewport(), QPoint(header.width() - width, 0));
    return frameWithin(*viewport(), QRect(hint, QSize(width, HistoryRowHeader::height)), host);
}

void PopoverHistoryList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    buildVisible();
}

void PopoverHistoryList::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    buildVisible();
}

} // namespace tandle
