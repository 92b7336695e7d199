/*
 * Builds the popover's column of widgets once and afterwards redraws it from the model's state.
 * Changes to the model or the settings queue a single refresh, while a change to the store only
 * marks all rows as due. The refresh shows the pieces that popoverColumn names, then either sets
 * every row anew or presents again just those the highlight touched. It also opens and closes the
 * floating transform popover and lets an open preview follow the highlight. Event filters on the
 * panel's window and on the application clear the hover and close the transform popover on a press
 * outside it.
 */
#include "tandle/popover/PopoverLayout.h"

#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverHeader.h"
#include "tandle/popover/PopoverHistoryList.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/RowContent.h"
#include "tandle/popover/TransformPopover.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/presentation/WindowDragHandle.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace tandle {

namespace {

// A line one pixel high. The opacity scales a base of 0.12, so the 0.4 used above the tag chips
// comes to 0.048.
class Divider final : public QWidget {
public:
    Divider(double opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), faded(palette().color(QPalette::WindowText), 0.12 * opacity_));
    }

private:
    double opacity_;
};

// Under the tag chips: the primary colour at 2 %, so the bar reads as a band of its own.
class TagBarBackdrop final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), faded(palette().color(QPalette::WindowText), 0.02));
    }
};

// A strip across the top that moves the panel; its capsule only marks it.
class DragStrip final : public WindowDragHandle {
public:
    explicit DragStrip(QWidget* parent) : WindowDragHandle(parent) { setFixedHeight(14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        // Centred in the strip: at a width of 350 and a height of 14 the capsule starts at x =
        // 159, y = 5. A radius of 2 is half its height, which makes the ends round.
        capsule.addRoundedRect(QRectF((width() - 32) / 2.0, (height() - 4) / 2.0, 32, 4), 2, 2);
        painter.fillPath(capsule, faded(palette().color(QPalette::WindowText), 0.55 * 0.4));
    }
};

// Returns a box even when `content` is null, so a piece without a factory still has a widget to
// show and hide. The content is moved into the box and stretches to fill it.
QWidget* framed(QWidget* parent, QWidget* content, QMargins margins, int spacing = 0) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(margins);
    row->setSpacing(spacing);
    if (content) {
        content->setParent(box);
        row->addWidget(content, 1);
    }
    return box;
}

// The line belongs to the box, so it appears and vanishes together with the content above it. With
// null content the line alone remains.
QWidget* withDividerBelow(QWidget* parent, QWidget* content) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (content) {
        content->setParent(box);
        column->addWidget(content);
    }
    column->addWidget(new Divider(1.0, box));
    return box;
}

QWidget* makePiece(const PopoverPieces::Factory& factory, QWidget* parent) {
    return factory ? factory(parent) : nullptr;
}

} // namespace

// Complete only in this source file, so the destructor has to be defined here too: the unique_ptr
// needs the full type to delete it.
struct PopoverLayout::Connections {
    Connection model;
    Connection store;
    QMetaObject::Connection defaults;
    // True from the first change until the queued refresh starts. Changes in between need no call
    // of their own, because the refresh reads the state as it is when it runs.
    bool pending = false;
    // Set by whatever may change how any row looks without a change of the popover's state: the
    // history (a renamed tag, an edited item), the settings, a new showing (a vanished file).
    bool everyRowOwed = true;
};

// `actions_` is taken from `services_`, not from the parameter, which has been moved from by then;
// this needs `services_` to stay declared before it. The widgets are built before the signals are
// connected, as refresh() uses them unchecked.
PopoverLayout::PopoverLayout(PopoverLayoutServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), actions_(services_.env.actions),
      connections_(std::make_unique<Connections>()) {
    setFixedSize(popoverWidth, popoverHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    build();
    // Coalesced to one redraw per turn, and never inside a row's own event handling, which a
    // redraw may remove.
    auto schedule = [this] {
        if (connections_->pending)
            return;
        connections_->pending = true;
        QPointer<PopoverLayout> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                // Cleared before the refresh, so that a change made during it can queue the next
                // one instead of being lost.
                self->connections_->pending = false;
                self->refresh();
            },
            Qt::QueuedConnection);
    };
    connections_->model = actions_.model().changed.connect(schedule);
    // Sets the flag and schedules nothing itself; the next refresh, whatever asks for it, draws
    // all rows.
    connections_->store =
        actions_.store().changed.connect([this] { connections_->everyRowOwed = true; });
    connections_->defaults =
        connect(&services_.defaults, &UserDefaults::changed, this, [this, schedule] {
            connections_->everyRowOwed = true;
            schedule();
        });
    refresh();
}

// Removing the application filter has no effect if the transform popover was not open, so no check
// is needed.
PopoverLayout::~PopoverLayout() {
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    qApp->removeEventFilter(this);
}

void PopoverLayout::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const PopoverPieces& p = services_.pieces;
    header_ = new PopoverHeader(actions_.model(), this);
    list_ = new PopoverHistoryList(services_.env, this);
    list_->onRowCameIntoView = [this](int index) { actions_.model().loadMoreIfNeeded(index); };
    banner_ = new ScreenshotAccessBanner(this);
    connect(banner_, &QAbstractButton::clicked, this,
            [this] { grantScreenshotFolderAccess(services_.intake); });

    auto* emptyMessage = new QLabel(this);
    emptyMessage->setTextFormat(Qt::PlainText);
    emptyMessage->setText(historyEmptyText);
    emptyMessage->setAlignment(Qt::AlignCenter);
    emptyMessage->setWordWrap(true);
    emptyMessage->setContentsMargins(24, 24, 24, 24);

    auto* emptyState = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(emptyState);
    emptyColumn->setSpacing(8);
    // Equal stretches above and below keep the content in the middle of the free height.
    emptyColumn->addStretch(1);
    if (QWidget* content = makePiece(p.emptyState, emptyState))
        emptyColumn->addWidget(content);
    emptyColumn->addStretch(1);

    auto* tagBar = new TagBarBackdrop(this);
    auto* tagColumn = new QVBoxLayout(tagBar);
    tagColumn->setContentsMargins(0, 0, 0, 0);
    tagColumn->setSpacing(0);
    tagColumn->addWidget(new Divider(0.4, tagBar));
    if (QWidget* content = makePiece(p.tagBar, tagBar))
        tagColumn->addWidget(content);

    // Factories are given the layout as parent at first; framed() and withDividerBelow() then move
    // the widget into its box. The map holds the box, so hiding a piece takes its margins and
    // divider along.
    widgets_ = {
        {PopoverPiece::dragStrip, new DragStrip(this)},
        {PopoverPiece::header, header_},
        {PopoverPiece::headerDivider, new Divider(1.0, this)},
        {PopoverPiece::categoryBar,
         framed(this, makePiece(p.categoryBar, this), {10, 4, 10, 4}, 5)},
        {PopoverPiece::tagBar, tagBar},
        {PopoverPiece::categoryDivider, new Divider(1.0, this)},
        {PopoverPiece::noteComposer, withDividerBelow(this, makePiece(p.noteComposer, this))},
        {PopoverPiece::screenshotBanner, withDividerBelow(this, banner_)},
        {PopoverPiece::historyEmptyMessage, emptyMessage},
        {PopoverPiece::emptyState, emptyState},
        {PopoverPiece::historyList, list_},
        {PopoverPiece::cancelBanner, framed(this, makePiece(p.stackCancelBanner, this), {})},
        {PopoverPiece::stackBar, framed(this, makePiece(p.stackBar, this), {})},
        {PopoverPiece::toolbarDivider, new Divider(1.0, this)},
        {PopoverPiece::toolbar, framed(this, makePiece(p.bottomToolbar, this), {10, 6, 10, 6}, 8)},
    };
    // The map iterates in the order of PopoverPiece, so the order of the enum is the order of the
    // column from top to bottom. Moving an enumerator moves the piece on screen.
    for (const auto& [piece, widget] : widgets_) {
        // popoverColumn picks exactly one of these three at a time, and the stretch gives that one
        // all the height the others leave.
        const bool listArea = piece == PopoverPiece::historyEmptyMessage ||
                              piece == PopoverPiece::emptyState ||
                              piece == PopoverPiece::historyList;
        column->addWidget(widget, listArea ? 1 : 0);
        widget->hide();
    }

    // Neither in the column nor in `widgets_`: it floats over the list, and refresh() shows and
    // places it by hand.
    transform_ = new TransformPopover(
        [this](RowTransform transform) { actions_.applyTransformFromPopover(transform); }, this);
    transform_->hide();
}

// Gives the outermost widget, which for a framed piece is the box and not what its factory made.
QWidget* PopoverLayout::piece(PopoverPiece piece) const {
    const auto it = widgets_.find(piece);
    return it == widgets_.end() ? nullptr : it->second;
}

// Hides QWidget::palette() within this class, so a bare palette() here means the theme's colours.
// They are worked out from the setting on each call, with nothing cached.
ThemePalette PopoverLayout::palette() const {
    return ThemePalette::forSetting(
        services_.defaults.string(QStringLiteral("appTheme"), QStringLiteral("tandleCream")));
}

void PopoverLayout::refresh() {
    PopoverModel& model = actions_.model();
    HistoryStore& store = actions_.store();
    const PopoverState& state = model.state();
    const std::vector<ClipboardItem> rows = model.displayItems();
    // An unset access callback counts as access, which keeps the banner away. The first flag looks
    // at the whole store, the second at what is left after the search text and filters.
    const ColumnInputs inputs{state, store.items.get().empty(), model.filteredItems().empty(),
                              !services_.hasScreenshotAccess || services_.hasScreenshotAccess()};
    pieces_ = popoverColumn(inputs);
    for (const auto& [piece, widget] : widgets_) {
        const bool shown = std::find(pieces_.begin(), pieces_.end(), piece) != pieces_.end();
        // isVisibleTo() ignores whether the popover itself is on screen. With isVisible(), every
        // piece would count as hidden while the panel is closed, and the comparison would be
        // wrong.
        if (widget->isVisibleTo(this) != shown)
            widget->setVisible(shown);
    }

    const ThemePalette colors = palette();
    header_->refresh(
        services_.defaults.string(QStringLiteral("menuBarIconStyle"), QStringLiteral("sprout")),
        colors.secondary());
    banner_->setAccent(colors.accent());
    QWidget* emptyMessage = widgets_.at(PopoverPiece::historyEmptyMessage);
    QPalette secondary = emptyMessage->palette();
    secondary.setColor(QPalette::WindowText, colors.secondary());
    emptyMessage->setPalette(secondary);

    const bool showTimestamps = services_.defaults.boolean(QStringLiteral("showTimestamps"), true);
    // Read once, so all rows of one redraw measure their age from the same moment.
    const Date now = services_.now ? services_.now() : SystemClock::shared().now();
    HistoryRowActions* actions = &actions_;
    // Holds `state` and `store` by reference, so the presenter reads the model's live state each
    // time it is called.
    auto presenter = [actions, &state, showTimestamps, now, &store](const ClipboardItem& item,
                                                                    int number) {
        return presentRow({item, number, state, showTimestamps, store.folders.get(),
                           actions->isMissingOnDisk(item), now});
    };
    // The exchange stands first because `||` stops at the first true operand: placed later it
    // could be skipped, and the flag would stay set for another full redraw. The test of
    // `drawnState_` has to come before it is dereferenced.
    const bool everyRow = std::exchange(connections_->everyRowOwed, false) || !drawnState_ ||
                          rows != list_->rows() || !differOnlyInHighlight(*drawnState_, state);
    if (everyRow) {
        list_->setRows(rows, presenter, colors);
    } else {
        // A moved or dimmed highlight: presenting every row again (their actions detected
        // anew) and drawing them all would cost a frame for two rows' change.
        std::vector<Uuid> changed;
        // Collects the old and the new highlighted row. A move from A to B gives {A, B}, a first
        // highlight on B gives {B}, and dimming A gives A twice.
        if (drawnState_->selectedID != state.selectedID ||
            drawnState_->highlightDimmed != state.highlightDimmed)
            for (const auto& id : {drawnState_->selectedID, state.selectedID})
                if (id)
                    changed.push_back(*id);
        list_->presentAgain(changed, presenter);
    }
    // A copy, since `state` refers to the model's live state and would always compare equal to
    // itself.
    drawnState_ = state;

    transform_->setSurface(colors.surface(), colors.border());
    if (state.transformItem && !transform_->isVisible()) {
        // Placed before it is shown, so it does not appear at its former spot first. The filter
        // goes on the whole application because a press on any other widget of the panel has to be
        // noticed.
        placeTransformPopover();
        transform_->show();
        transform_->raise();
        qApp->installEventFilter(this);
    } else if (!state.transformItem && transform_->isVisible()) {
        transform_->hide();
        qApp->removeEventFilter(this);
    }

    // Without this comparison a redraw for some other reason would pull the list back to the
    // highlight after the user had scrolled away.
    if (state.selectedID != lastSelectedID_) {
        lastSelectedID_ = state.selectedID;
        followHighlight(state.selectedID);
    }
    // The pieces draw themselves as they change: the body is drawn again only for a new colour.
    if (colors.background() != drawnBackground_) {
        drawnBackground_ = colors.background();
        update();
    }
}

// Scrolls whether or not a preview is open. For the preview, a cleared highlight falls back to the
// first row; an item whose file is gone is deleted from the store and the preview closed instead
// of shown.
void PopoverLayout::followHighlight(const std::optional<Uuid>& newID) {
    if (newID)
        list_->scrollToRow(*newID);
    ItemWindows& windows = actions_.itemActions().windows();
    if (!windows.isPreviewVisible())
        return;
    const std::optional<ClipboardItem> item = previewTarget(newID, actions_.model().displayItems());
    if (!item)
        return;
    if (actions_.isMissingOnDisk(*item)) {
        windows.closePreview();
        actions_.store().deleteItem(*item);
        return;
    }
    windows.showPreview(*item, actions_.store().imageURL(*item), {});
}

void PopoverLayout::placeTransformPopover() {
    // The size must be settled first, as the placing below reads the height and width.
    transform_->adjustSize();
    const QRect area = list_->geometry();
    // Centred on the list, and kept inside the panel when taller than the list.
    const int margin = 4;
    const int lowest = std::max(margin, height() - transform_->height() - margin);
    // The inner min keeps the lower bound from passing the upper one, which std::clamp requires.
    // With a list spanning y 120 to 379 in a height of 420, a popover 100 high gets lowest = 316
    // and y = 249 - 50 = 199. One 400 high gets lowest = 16, both bounds become 16, and so does y.
    const int y = std::clamp(area.center().y() - transform_->height() / 2,
                             std::min(area.top(), lowest), lowest);
    transform_->move(area.right() - transform_->width() - 8, y);
}

void PopoverLayout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()), popoverCornerRadius, popoverCornerRadius);
    const ThemePalette colors = palette();
    painter.fillPath(body, colors.background());
}

void PopoverLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The content ends at the rounded edge too; a window is shaped by its panel instead.
    if (isWindow())
        return;
    // The mask also cuts the child widgets, which the rounded fill in paintEvent cannot do. It
    // works in whole pixels, hence the conversion to an integer polygon.
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()), popoverCornerRadius, popoverCornerRadius);
    setMask(QRegion(body.toFillPolygon().toPolygon()));
}

// The window is looked up on each showing because the layout may have been placed in another one
// since.
void PopoverLayout::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    connections_->everyRowOwed = true;
    watchWindow(window());
}

void PopoverLayout::hideEvent(QHideEvent* event) {
    actions_.clearHover();
    QWidget::hideEvent(event);
}

// Does nothing for a window already watched, or when the layout is its own window. Otherwise the
// filter leaves the old window first, so one window at a time reports here.
void PopoverLayout::watchWindow(QWidget* window) {
    if (window == watchedWindow_ || window == this)
        return;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    window->installEventFilter(this);
}

// Observes and does not consume: the base returns false, so a press that closes the transform
// popover still reaches the widget under it.
bool PopoverLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ &&
        (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)) {
        // No row is under the pointer of a hidden or inactive panel.
        actions_.clearHover();
    }
    if (event->type() == QEvent::MouseButtonPress && transform_->isVisible()) {
        auto* target = qobject_cast<QWidget*>(watched);
        // Presses inside the popover or in another window leave it open. The null test drops
        // receivers that are not widgets, such as the QWindow that gets the press first.
        if (target && target != transform_ && !transform_->isAncestorOf(target) &&
            target->window() == window())
            actions_.closeTransformPopover();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tandle
