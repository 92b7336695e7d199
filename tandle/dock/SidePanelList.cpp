#include "tandle/dock/SidePanelList.h"

#include "core/store/HistoryStore.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/presentation/ChoiceMark.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QScrollBar>

namespace tandle {

namespace {

constexpr int stripIndicatorHeight = 6;
// Cells built at a time while the built ones fall short of the area near the view.
constexpr int buildBatch = 4;

} // namespace

SidePanelList::SidePanelList(SidePanelModel& model, SidePanelCellServices& services,
                             QWidget* parent)
    : QScrollArea(parent), model_(model), services_(services) {
    setObjectName(QStringLiteral("dockList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    stack_ = new QBoxLayout(QBoxLayout::TopToBottom, content_);
    stack_->setSpacing(8);
    stack_->addStretch(1);
    setWidget(content_);
    // setWidget turns the fill on; the dock's own background shows through.
    content_->setAutoFillBackground(false);
}

SidePanelCell* SidePanelList::cell(int index) const {
    if (index < 0 || index >= builtCount_)
        return nullptr;
    const auto found = built_.find(items_[static_cast<std::size_t>(index)].id);
    return found == built_.end() ? nullptr : found->second.cell;
}

std::optional<QRect> SidePanelList::choiceMarkFrame(const Uuid& item, const QWidget& host) const {
    constexpr int side = ChoiceMark::squareSide;
    const auto found = built_.find(item);
    if (found == built_.end() || !found->second.cell || !found->second.cell->isVisible())
        return std::nullopt;
    const SidePanelCell& shown = *found->second.cell;
    const QRect trailing = shown.headerTrailingFrame(side);
    return frameWithin(*viewport(),
                       QRect(shown.mapTo(viewport(), trailing.topLeft()), trailing.size()), host);
}

SidePanelCellFlags SidePanelList::flagsFor(int index, const ClipboardItem& item) const {
    const SidePanelState& s = model_.state();
    SidePanelCellFlags flags;
    flags.positionNumber = index + 1;
    flags.selected = index == s.selectedIndex;
    flags.staged = s.isStaged(item.id);
    flags.hovered = s.hoveredID == item.id;
    flags.isSelecting = s.isSelecting;
    flags.color = sidePanelDetectedColor(item);
    return flags;
}

bool SidePanelList::isMissingOnDisk(const ClipboardItem& item) const {
    return item.kind != ItemKind::text && model_.isMissingOnDisk(item);
}

void SidePanelList::sync(SidePanelCellForm form, const std::vector<ClipboardItem>& items) {
    requested_ = Request{form, items};
    if (busy_ == 0)
        exclusively([] {});
}

void SidePanelList::exclusively(const std::function<void()>& work) {
    // Inside other work the cells are half placed (dropped cells scroll the shrinking list):
    // the new work follows once that work is done.
    if (busy_ > 0) {
        deferred_.push_back(work);
        return;
    }
    ++busy_;
    work();
    while (requested_ || !deferred_.empty()) {
        if (requested_) {
            const Request request = std::move(*requested_);
            requested_.reset();
            syncNow(request.form, request.items);
        } else {
            const std::function<void()> next = std::move(deferred_.front());
            deferred_.erase(deferred_.begin());
            next();
        }
    }
    --busy_;
}

void SidePanelList::syncNow(SidePanelCellForm form, const std::vector<ClipboardItem>& items) {
    const QString theme = model_.appTheme();
    const QString paletteKey = ThemePalette::forSetting(theme).key();
    const bool timestamps = model_.showTimestamps();
    // Another form, or colours baked in for another theme or light/dark: every cell anew.
    if (!arranged_ || form != form_ || paletteKey != paletteKey_ || timestamps != showTimestamps_) {
        form_ = form;
        theme_ = theme;
        paletteKey_ = paletteKey;
        showTimestamps_ = timestamps;
        dropAllCells();
        arrangeForm();
    }
    // A new list keeps the scroll offset: only a move of the selection scrolls.
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    const bool listChanged = items != items_;
    if (listChanged) {
        items_ = items;
        // The cells of items no longer listed go; the others stay for their items.
        std::set<Uuid> listed;
        for (const ClipboardItem& item : items_)
            listed.insert(item.id);
        dropCellsUnless([&listed](const Uuid& id) { return listed.contains(id); });
    }
    // The built cells again in the list's order: new or changed ones are built, the rest take
    // their new flags, time and place (a file that vanished or came back changes its badge).
    const int keep = std::min(builtCount_, static_cast<int>(items_.size()));
    builtCount_ = 0;
    const bool built = buildUpTo(keep);
    // Only new cells or a new order change the layout; new flags keep every cell's size.
    if (listChanged || built) {
        settleLayout();
        verticalScrollBar()->setValue(vertical);
        horizontalScrollBar()->setValue(horizontal);
    }
    buildNearView();
    // Each copy pushes the last built cell past the built part; kept there, the dock would
    // gather a cell per copy for as long as the item is listed.
    dropCellsPastBuilt();
}

void SidePanelList::dropCellsPastBuilt() {
    if (static_cast<int>(built_.size()) <= builtCount_)
        return;
    std::set<Uuid> placed;
    for (int i = 0; i < builtCount_; ++i)
        placed.insert(items_[static_cast<std::size_t>(i)].id);
    dropCellsUnless([&placed](const Uuid& id) { return placed.contains(id); });
}

void SidePanelList::dropCellsUnless(const std::function<bool(const Uuid&)>& keep) {
    std::vector<SidePanelCell*> dropped;
    for (auto it = built_.begin(); it != built_.end();) {
        if (keep(it->first)) {
            ++it;
            continue;
        }
        reported_.erase(it->first.toString());
        dropped.push_back(it->second.cell);
        it = built_.erase(it);
    }
    for (SidePanelCell* cell : dropped)
        dropCell(cell);
}

void SidePanelList::arrangeForm() {
    arranged_ = true;
    const bool row = form_ == SidePanelCellForm::row;
    setVerticalScrollBarPolicy(row ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(row ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    stack_->setDirection(row ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (row) {
        stack_->setContentsMargins(10, 10, 10, 10);
        horizontalScrollBar()->setStyleSheet(QString());
        setMinimumHeight(0);
        // Rows are as wide as the list: a long unbroken word is cut inside its row instead of
        // widening every row past the dock's edge.
        content_->setMinimumWidth(1);
    } else {
        stack_->setContentsMargins(12, 6, 12, 6);
        // A slim indicator under the strip, and room for a whole card above it: the bottom
        // dock is only so high, and a card cut at its foot hides its lower lines.
        horizontalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:horizontal { height: %1px; background: transparent; "
                           "margin: 0 12px; }"
                           "QScrollBar::handle:horizontal { background: rgba(128,128,128,0.45); "
                           "border-radius: %2px; min-width: 24px; }"
                           "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal "
                           "{ width: 0; }"
                           "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal "
                           "{ background: transparent; }")
                .arg(stripIndicatorHeight)
                .arg(stripIndicatorHeight / 2));
        setMinimumHeight(SidePanelCell::cardSize.height() + 6 + 6 + stripIndicatorHeight);
        content_->setMinimumWidth(0); // the strip grows with its cards
    }
}

void SidePanelList::dropAllCells() {
    builtCount_ = 0;
    dropCellsUnless([](const Uuid&) { return false; });
    reported_.clear();
}

void SidePanelList::dropCell(SidePanelCell* cell) {
    stack_->removeWidget(cell);
    cell->hide();
    // The cell may be the one whose hover, click or button led here: it goes on the next turn.
    cell->deleteLater();
}

SidePanelCell* SidePanelList::makeCell(int index) {
    const ClipboardItem& item = items_[static_cast<std::size_t>(index)];
    SidePanelCellActions actions;
    const Uuid id = item.id;
    actions.hover = [this, id](bool entered) { model_.handleHover(entered, id); };
    // The cell may be rebuilt by what the action does: work from a copy of its item.
    actions.tap = [this, id] {
        for (int at = 0; at < static_cast<int>(items_.size()); ++at) {
            if (items_[static_cast<std::size_t>(at)].id == id) {
                const ClipboardItem chosen = items_[static_cast<std::size_t>(at)];
                model_.handleTap(at, chosen);
                return;
            }
        }
    };
    actions.toggleFavorite = [this, item] { model_.toggleFavorite(item); };
    actions.preview = [this, item] { model_.preview(item); };
    actions.remove = [this, item] { model_.deleteItem(item); };
    actions.contextMenu = [this, item](QPoint global) {
        if (contextMenu)
            contextMenu(item, global);
    };
    return new SidePanelCell(form_, item, flagsFor(index, item), theme_, showTimestamps_, services_,
                             std::move(actions), content_);
}

bool SidePanelList::place(int index) {
    const ClipboardItem& item = items_[static_cast<std::size_t>(index)];
    const bool missing = isMissingOnDisk(item);
    Built& built = built_[item.id];
    if (built.cell && (built.cell->item() != item || built.missing != missing)) {
        dropCell(built.cell);
        built.cell = nullptr;
    }
    const bool fresh = !built.cell;
    if (fresh) {
        built.cell = makeCell(index);
        built.missing = missing;
    }
    SidePanelCell* c = built.cell;
    // A cell already in its place stays: moving it would lay the whole list out again.
    if (stack_->indexOf(c) != index) {
        stack_->removeWidget(c);
        stack_->insertWidget(index, c, 0,
                             form_ == SidePanelCellForm::row ? Qt::Alignment() : Qt::AlignVCenter);
    }
    if (!fresh) {
        c->setFlags(flagsFor(index, item));
        c->refreshTime();
    }
    // Shown now, so that the layout measures it before the scroll offset is restored.
    c->show();
    return fresh;
}

bool SidePanelList::buildUpTo(int count) {
    count = std::min(count, static_cast<int>(items_.size()));
    bool built = false;
    for (int i = builtCount_; i < count; ++i)
        built = place(i) || built;
    builtCount_ = std::max(builtCount_, count);
    return built;
}

void SidePanelList::buildNearView() {
    // Before the list is laid out on screen nothing is near the view: the cells wait.
    if (!isVisible()) {
        reportVisibleCells();
        return;
    }
    const bool row = form_ == SidePanelCellForm::row;
    const int reach = row ? verticalScrollBar()->value() + 2 * viewport()->height()
                          : horizontalScrollBar()->value() + 2 * viewport()->width();
    const auto end = [this, row] {
        const SidePanelCell* last = cell(builtCount_ - 1);
        return !last ? 0 : row ? last->geometry().bottom() : last->geometry().right();
    };
    while (builtCount_ < static_cast<int>(items_.size()) && end() < reach) {
        buildUpTo(builtCount_ + buildBatch);
        settleLayout();
    }
    reportVisibleCells();
}

void SidePanelList::settleLayout() {
    // The scroll range follows the new content now, not on the next turn.
    stack_->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

void SidePanelList::scrollToSelection(int index) {
    exclusively([this, index] { scrollToCentre(index); });
}

void SidePanelList::scrollToCentre(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return;
    // The cells up to the selected one, and a few past it, so that it can be centred.
    buildUpTo(index + 1 + buildBatch);
    settleLayout();
    SidePanelCell* target = cell(index);
    if (!target)
        return;
    const QRect frame = target->geometry();
    if (form_ == SidePanelCellForm::row)
        verticalScrollBar()->setValue(frame.center().y() - viewport()->height() / 2);
    else
        horizontalScrollBar()->setValue(frame.center().x() - viewport()->width() / 2);
    buildNearView();
}

void SidePanelList::reportVisibleCells() {
    // Before the list is laid out on screen no cell is in view.
    if (!isVisible())
        return;
    // A cell comes into view when it is near the visible area: within one more screenful.
    const QRect visible(-content_->pos(), viewport()->size());
    const QRect near = form_ == SidePanelCellForm::row ? visible.adjusted(0, 0, 0, visible.height())
                                                       : visible.adjusted(0, 0, visible.width(), 0);
    for (int i = 0; i < builtCount_; ++i) {
        SidePanelCell* c = cell(i);
        const std::string key = c->item().id.toString();
        if (reported_.count(key) || c->geometry().isEmpty() || !near.intersects(c->geometry()))
            continue;
        reported_.insert(key);
        model_.loadMoreIfNeeded(i);
    }
}

void SidePanelList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The cells take new heights at the new width before the area near the view is measured.
    exclusively([this] {
        if (isVisible())
            settleLayout();
        buildNearView();
    });
}

void SidePanelList::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    exclusively([this] { buildNearView(); });
}

} // namespace tandle
