#include "tandle/dock/SidePanelView.h"

#include "core/store/HistoryStore.h"
#include "tandle/dock/SidePanelChrome.h"
#include "tandle/dock/SidePanelList.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/dock/SidePanelRowAccessories.h"
#include "tandle/dock/SidePanelRowMenu.h"
#include "tandle/dock/SidePanelSearchField.h"
#include "tandle/look/Shade.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/presentation/KeptSearch.h"
#include "tandle/presentation/SidewaysScroll.h"
#include "tandle/presentation/TypedQuery.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace tandle {

namespace {

constexpr int horizontalPadding = 14;

// An area filled with a colour of the palette at a low opacity, optionally rounded.
class TintedArea : public QWidget {
public:
    TintedArea(std::function<QColor()> color, double radius, QWidget* parent = nullptr)
        : QWidget(parent), color_(std::move(color)), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_());
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    std::function<QColor()> color_;
    double radius_;
};

QWidget* area(const char* name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

SidePanelView::SidePanelView(SidePanelModel& model, SidePanelCellServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)),
      refreshTick_(services_.executor) {
    setObjectName(QStringLiteral("sidePanel"));
    // Not by a click: a click on a chip, a row or a button leaves the caret in the search field,
    // from which the list is driven.
    setFocusPolicy(Qt::TabFocus);
    if (!services_.addBelowContent)
        services_.addBelowContent = [this](QBoxLayout& column, const ClipboardItem& item) {
            addSidePanelRowAccessories(column, item, model_);
        };
    build();
    chrome_ = std::make_unique<SidePanelChrome>(
        model_, SidePanelChromeAreas{header_, searchBox_, searchField_, chips_, tagBar_, stackBar_,
                                     emptyState_, footer_});
    // Built afresh from the row's item each time; it acts on that item, not on the selection.
    list_->contextMenu = [this](const ClipboardItem& item, QPoint global) {
        QMenu* menu = buildMenu(sidePanelRowMenu(item, model_), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(global);
    };
    // The list follows the field on a later turn: typing never waits for its search.
    typed_ = new TypedQuery(this, [this](const QString& text) { model_.setQuery(text); });
    searchField_->onKey = [this](const KeyChord& chord) {
        typed_->handOverBefore(chord, model_.state().searchQuery.empty());
        return model_.handleKey(chord, SidePanelKeyTarget::searchField);
    };
    searchField_->onFocus = [this](bool focused) { model_.setSearchFocused(focused); };
    new KeptSearch(*this, *searchField_);
    connect(searchField_, &QLineEdit::textEdited, typed_, &TypedQuery::typed);
    changed_ = model_.changed.connect([this](const SidePanelState& before) {
        sync();
        // The list follows the selection, not changes of the list under it.
        if (before.selectedIndex != model_.state().selectedIndex && isVisible())
            list_->scrollToSelection(model_.state().selectedIndex);
    });
    // The store announces a change before it is complete; draw on the next turn.
    storeChanged_ = model_.store().changed.connect([this] { scheduleSync(); });
    sync();
}

SidePanelView::~SidePanelView() {
    // The field gives up the keyboard as the children go; the view no longer listens by then.
    changed_.disconnect();
    storeChanged_.disconnect();
    searchField_->onFocus = nullptr;
    searchField_->onKey = nullptr;
}

void SidePanelView::build() {
    auto theme = [this] { return ThemePalette::forSetting(model_.appTheme()); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 3, 0, 0);
    column->setSpacing(0);

    // The grip: the shell puts its drag area in here; the capsule lets the drags through.
    grip_ = area("grip", this);
    grip_->setFixedHeight(10);
    capsule_ = new TintedArea([theme] { return faded(theme().secondary(), 0.35); }, 2, grip_);
    capsule_->setObjectName(QStringLiteral("gripCapsule"));
    capsule_->setAttribute(Qt::WA_TransparentForMouseEvents);
    capsule_->setFixedSize(36, 4);
    column->addWidget(grip_);

    header_ = area("header", this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(horizontalPadding, 2, horizontalPadding, 6);
    headerRow->setSpacing(8);
    column->addWidget(header_);

    auto* filters = area("filters", this);
    filterRow_ = new QBoxLayout(QBoxLayout::TopToBottom, filters);
    searchBox_ = new TintedArea([theme] { return faded(theme().primary(), 0.05); }, 7, filters);
    searchBox_->setObjectName(QStringLiteral("searchBox"));
    auto* searchRow = new QHBoxLayout(searchBox_);
    searchRow->setContentsMargins(8, 5, 8, 5);
    searchRow->setSpacing(8);
    searchField_ = new SidePanelSearchField(searchBox_);
    searchRow->addWidget(searchField_, 1);
    // A click anywhere in the box (its glyph, its padding) puts the caret in the field.
    searchBox_->setFocusPolicy(Qt::ClickFocus);
    searchBox_->setFocusProxy(searchField_);
    // Each chip row scrolls sideways rather than widen the dock past its screen edge.
    chips_ = area("categoryChips", nullptr);
    new QHBoxLayout(chips_);
    chips_->layout()->setContentsMargins(0, 0, 0, 0);
    chipsScroll_ = new SidewaysScroll(chips_, filters);
    chipsScroll_->setObjectName(QStringLiteral("categoryChipsScroll"));
    filterRow_->addWidget(searchBox_);
    filterRow_->addWidget(chipsScroll_, 1);
    column->addWidget(filters);
    tagArea_ = area("tagBar", this);
    auto* tagRow = new QHBoxLayout(tagArea_);
    tagRow->setContentsMargins(horizontalPadding, 0, horizontalPadding, 6);
    tagBar_ = area("tagChips", nullptr);
    new QHBoxLayout(tagBar_);
    tagBar_->layout()->setContentsMargins(0, 0, 0, 0);
    auto* tagScroll = new SidewaysScroll(tagBar_, tagArea_);
    tagScroll->setObjectName(QStringLiteral("tagChipsScroll"));
    tagRow->addWidget(tagScroll);
    column->addWidget(tagArea_);

    auto divider = [this, theme](double opacity) {
        auto* line = new TintedArea(
            [theme, opacity] { return faded(theme().secondary(), 0.4 * opacity); }, 0, this);
        line->setFixedHeight(1);
        return line;
    };
    column->addWidget(divider(0.35));
    stackBar_ = new TintedArea([theme] { return faded(theme().accent(), 0.08); }, 0, this);
    stackBar_->setObjectName(QStringLiteral("stackBar"));
    auto* stackRow = new QHBoxLayout(stackBar_);
    stackRow->setContentsMargins(horizontalPadding, 5, horizontalPadding, 5);
    column->addWidget(stackBar_);
    stackBarDivider_ = divider(0.3);
    column->addWidget(stackBarDivider_);

    list_ = new SidePanelList(model_, services_, this);
    column->addWidget(list_, 1);
    emptyState_ = area("emptyState", this);
    auto* emptyColumn = new QVBoxLayout(emptyState_);
    emptyColumn->setSpacing(8);
    emptyColumn->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyState_, 1);

    column->addWidget(divider(0.35));
    footer_ = new TintedArea([theme] { return faded(theme().primary(), 0.03); }, 0, this);
    footer_->setObjectName(QStringLiteral("footer"));
    auto* footerRow = new QHBoxLayout(footer_);
    footerRow->setContentsMargins(horizontalPadding, 6, horizontalPadding, 6);
    footerRow->setSpacing(8);
    column->addWidget(footer_);
}

void SidePanelView::arrange(bool bottom) {
    if (arranged_ && bottom == bottom_)
        return;
    arranged_ = true;
    bottom_ = bottom;
    // Bottom: search box (at most 260 wide) and chips in one row; elsewhere one under the other.
    filterRow_->setDirection(bottom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    filterRow_->setSpacing(bottom ? 10 : 6);
    searchBox_->setMaximumWidth(bottom ? 260 : QWIDGETSIZE_MAX);
    capsule_->setFixedSize(bottom ? 52 : 36, 4);
    capsule_->move((grip_->width() - capsule_->width()) / 2, 3);
}

void SidePanelView::sync() {
    syncPending_ = false;
    // Hidden, nothing is drawn: after the first sync (which fills the regions) the showing
    // syncs once for whatever changed meanwhile.
    if (!isVisible() && synced_)
        return;
    synced_ = true;
    const SidePanelState& s = model_.state();
    arrange(model_.isBottomEdge());
    const bool tags = s.selectedCategory == ItemCategory::tags;
    filterRow_->setContentsMargins(horizontalPadding, 0, horizontalPadding, tags ? 4 : 6);
    tagArea_->setVisible(tags);
    stackBar_->setVisible(s.isSelecting);
    stackBarDivider_->setVisible(s.isSelecting);
    const QString query = QString::fromStdString(s.searchQuery);
    if (!typed_->isOnItsWay() && searchField_->text() != query)
        searchField_->setText(query);
    if (s.isSearchFocused && !searchField_->hasFocus() && isVisible())
        searchField_->setFocus(Qt::OtherFocusReason);

    const std::vector<ClipboardItem> items = model_.displayedItems();
    list_->setVisible(!items.empty());
    emptyState_->setVisible(items.empty());
    list_->sync(bottom_ ? SidePanelCellForm::card : SidePanelCellForm::row, items);
    chrome_->sync(items.size());
    // The view and its bars read their colours as they paint: painted again when those change.
    // Anything else repaints only what it changed (a row's flags, a new cell, a chip).
    const QString paletteKey = ThemePalette::forSetting(model_.appTheme()).key();
    if (paletteKey != paletteKey_) {
        paletteKey_ = paletteKey;
        update();
    }
}

bool SidePanelView::queryOnItsWay() const {
    return typed_->isOnItsWay();
}

void SidePanelView::setGripHandle(QWidget* handle) {
    handle->setParent(grip_);
    auto* fill = new QHBoxLayout(grip_);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(handle);
    capsule_->raise();
}

void SidePanelView::scheduleSync() {
    if (syncPending_ || !isVisible())
        return;
    syncPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (syncPending_)
            sync();
    });
}

std::optional<QRect> SidePanelView::choiceMarkFrame(const Uuid& item, const QWidget& host) const {
    return list_->choiceMarkFrame(item, host);
}

QColor SidePanelView::backgroundColor() const {
    return ThemePalette::forSetting(model_.appTheme()).background();
}

bool SidePanelView::event(QEvent* event) {
    // The desktop went light or dark: the bars and cells bake their colours in.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        scheduleSync();
    // Keys that reach the root (the focus is elsewhere in the dock, or the field let them
    // through) go to the root's handlers; ahead of QWidget::event for Tab.
    if (event->type() == QEvent::KeyPress) {
        auto& key = static_cast<QKeyEvent&>(*event);
        const KeyChord chord = KeyChord::from(key);
        typed_->handOverBefore(chord, model_.state().searchQuery.empty());
        if (model_.handleKey(chord, SidePanelKeyTarget::root)) {
            key.accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void SidePanelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(backgroundColor());
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

void SidePanelView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The edge may have changed while hidden; the field takes the keyboard on the next turn.
    sync();
    model_.requestSearchFocus();
    refreshTick_.start(refreshTickSeconds, [this] { scheduleSync(); });
}

void SidePanelView::hideEvent(QHideEvent* event) {
    refreshTick_.stop();
    QWidget::hideEvent(event);
}

void SidePanelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The shell resizes the panel when it moves to another edge.
    arranged_ = arranged_ && model_.isBottomEdge() == bottom_;
    sync();
    capsule_->move((grip_->width() - capsule_->width()) / 2, 3);
}

} // namespace tandle
