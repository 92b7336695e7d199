#include "tandle/dock/SidePanelList.h"

#include "core/store/HistoryStore.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/look/ThemePalette.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QScrollBar>

namespace tandle {

namespace {

constexpr int stripIndicatorHeight = 6;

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
    setWidget(content_);
    // setWidget turns the fill on; the dock's own background shows through.
    content_->setAutoFillBackground(false);
}

SidePanelCell* SidePanelList::cell(int index) const {
    if (index < 0 || index >= cellCount())
        return nullptr;
    return cells_[static_cast<std::size_t>(index)];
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

void SidePanelList::sync(SidePanelCellForm form, const std::vector<ClipboardItem>& items) {
    const QString theme = model_.appTheme();
    const QString paletteKey = ThemePalette::forSetting(theme).key();
    const bool timestamps = model_.showTimestamps();
    // A file that vanished or came back since the cells were built changes their badge; a switch
    // between light and dark their colours.
    if (form != form_ || items != items_ || paletteKey != paletteKey_ ||
        timestamps != showTimestamps_ || missingOnDisk(items) != missing_) {
        form_ = form;
        theme_ = theme;
        paletteKey_ = paletteKey;
        showTimestamps_ = timestamps;
        rebuild(items);
    } else {
        for (int i = 0; i < cellCount(); ++i) {
            SidePanelCell* c = cells_[static_cast<std::size_t>(i)];
            c->setFlags(flagsFor(i, items_[static_cast<std::size_t>(i)]));
            c->refreshTime();
        }
    }
}

std::vector<bool> SidePanelList::missingOnDisk(const std::vector<ClipboardItem>& items) const {
    std::vector<bool> missing;
    missing.reserve(items.size());
    for (const ClipboardItem& item : items)
        missing.push_back(item.kind != ItemKind::text && model_.isMissingOnDisk(item));
    return missing;
}

void SidePanelList::rebuild(const std::vector<ClipboardItem>& items) {
    // A new list keeps the scroll offset: only a move of the selection scrolls.
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    items_ = items;
    missing_ = missingOnDisk(items_);
    for (SidePanelCell* c : cells_)
        delete c;
    cells_.clear();
    while (QLayoutItem* spacer = stack_->takeAt(0))
        delete spacer;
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
    std::set<std::string> shown;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const ClipboardItem& item = items_[static_cast<std::size_t>(i)];
        shown.insert(item.id.toString());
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
        auto* c = new SidePanelCell(form_, item, flagsFor(i, item), theme_, showTimestamps_,
                                    services_, std::move(actions), content_);
        cells_.push_back(c);
        stack_->addWidget(c, 0, row ? Qt::Alignment() : Qt::AlignVCenter);
        // Shown now, so that the layout measures it before the scroll offset is restored.
        c->show();
    }
    stack_->addStretch(1);
    // Cells that left the list come into view afresh when they return.
    for (auto it = reported_.begin(); it != reported_.end();)
        it = shown.count(*it) ? std::next(it) : reported_.erase(it);
    stack_->activate();
    // The scroll range follows the new content now, not on the next turn.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    verticalScrollBar()->setValue(vertical);
    horizontalScrollBar()->setValue(horizontal);
    reportVisibleCells();
}

void SidePanelList::scrollToSelection(int index) {
    SidePanelCell* target = cell(index);
    if (!target)
        return;
    content_->layout()->activate();
    const QRect frame = target->geometry();
    if (form_ == SidePanelCellForm::row)
        verticalScrollBar()->setValue(frame.center().y() - viewport()->height() / 2);
    else
        horizontalScrollBar()->setValue(frame.center().x() - viewport()->width() / 2);
}

void SidePanelList::reportVisibleCells() {
    // Before the list is laid out on screen no cell is in view.
    if (!isVisible())
        return;
    stack_->activate();
    // A cell comes into view when it is near the visible area: within one more screenful.
    const QRect visible(-content_->pos(), viewport()->size());
    const QRect near = form_ == SidePanelCellForm::row ? visible.adjusted(0, 0, 0, visible.height())
                                                       : visible.adjusted(0, 0, visible.width(), 0);
    for (int i = 0; i < cellCount(); ++i) {
        SidePanelCell* c = cells_[static_cast<std::size_t>(i)];
        const std::string key = c->item().id.toString();
        if (reported_.count(key) || c->geometry().isEmpty() || !near.intersects(c->geometry()))
            continue;
        reported_.insert(key);
        model_.loadMoreIfNeeded(i);
    }
}

void SidePanelList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    reportVisibleCells();
}

void SidePanelList::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    reportVisibleCells();
}

} // namespace tandle
