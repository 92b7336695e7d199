/*
 * Builds the spotlight panel's widgets once and afterwards only brings them up to date. build()
 * lays the regions out from top to bottom, and sync() copies the model's state into them whenever
 * the model or the store signals a change. Input runs the other way: typed text and keys go to the
 * model, whose change signal leads back to sync(). While the panel is hidden sync() returns early,
 * so showEvent() calls it again once the controller has been told. The choice of pane, tag row and
 * background is left to the spotlight_layout functions.
 */
#include "tandle/spotlight/SpotlightHUDView.h"

#include "core/store/HistoryStore.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/presentation/KeptSearch.h"
#include "tandle/presentation/SidewaysScroll.h"
#include "tandle/presentation/WindowDragHandle.h"
#include "tandle/spotlight/SpotlightFilterBar.h"
#include "tandle/spotlight/SpotlightFooter.h"
#include "tandle/spotlight/SpotlightFooterContent.h"
#include "tandle/spotlight/SpotlightHUDController.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightMultiSelectionPane.h"
#include "tandle/spotlight/SpotlightPreviewPane.h"
#include "tandle/spotlight/SpotlightSearchField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tandle {

namespace {

namespace layout = spotlight_layout;

// An area filled with the primary text colour at a low opacity, optionally rounded.
class TintedArea : public QWidget {
public:
    TintedArea(double opacity, double radius, QWidget* parent = nullptr)
        : QWidget(parent), opacity_(opacity), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Read from the palette at each paint, so the tint follows a change between light and
        // dark.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(float(opacity_));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // A radius of 0 draws a plain rectangle, as the dividers and the right pane use it.
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    double opacity_;
    double radius_;
};

// The footer's band: its faint fill, and the panel moves when it is dragged by it.
class FooterBand : public WindowDragHandle {
public:
    explicit FooterBand(QWidget* parent) : WindowDragHandle(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.03f);
        p.fillRect(rect(), fill);
    }
};

// A one-point line.
QWidget* divider(Qt::Orientation orientation, double opacity, QWidget* parent) {
    // The separator colour, at the given opacity.
    auto* line = new TintedArea(0.15 * opacity, 0, parent);
    // Only the thickness is fixed; the layout stretches the other side. The tint is a fraction of
    // 0.15, so an opacity of 0.4 paints the text colour at 0.06.
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// The capsule over the grip; clicks go through it to the strip.
class GripCapsule : public QWidget {
public:
    explicit GripCapsule(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(layout::gripCapsule);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::PlaceholderText);
        fill.setAlphaF(0.35f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Half the height rounds the ends fully: the capsule is 4 high, so the radius is 2.
        const double r = height() / 2.0;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
};

QWidget* area(const char* name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

SpotlightHUDView::SpotlightHUDView(SpotlightHUDModel& model, SpotlightHUDController& controller,
                                   ThumbnailCache& thumbnails, SpotlightResultList::Sources sources,
                                   QWidget* parent)
    : QWidget(parent), model_(model), controller_(controller), thumbnails_(thumbnails),
      sources_(std::move(sources)) {
    setObjectName(QStringLiteral("spotlightHUD"));
    setFixedSize(layout::panelSize);
    // Comes before everything below, which reaches into the widgets made here.
    build();
    searchField_->onKey = [this](const KeyChord& chord) { return model_.handleKey(chord); };
    new KeptSearch(*this, *searchField_);
    // textEdited is sent for the user's edits but not for setText(), so the query that sync()
    // writes into the field does not come back as a new change.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.update([&text](SpotlightHUDState& s) { s.searchQuery = text.toStdString(); });
    });
    // The earlier state is ignored, because sync() works from the whole current one.
    changed_ = model_.changed.connect([this](const SpotlightHUDState&) { sync(); });
    storeChanged_ = model_.store().changed.connect([this] {
        // These two calls run even while the panel is hidden, when sync() returns early. They come
        // first because a visible panel's sync() may go straight on to the same widgets.
        tagChips_->invalidate();
        multiPane_->invalidate();
        sync();
    });
    // The view is not on screen yet, but synced_ is still false, so this one call goes all the way
    // through and fills the regions.
    sync();
}

SpotlightHUDView::~SpotlightHUDView() = default;

// Runs once, from the constructor. The order in which widgets join the column is their order on
// screen.
void SpotlightHUDView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, layout::gripTopPadding, 0, 0);
    column->setSpacing(0);

    grip_ = new WindowDragHandle(this);
    grip_->setObjectName(QStringLiteral("grip"));
    grip_->setFixedHeight(layout::gripHeight);
    auto* gripRow = new QHBoxLayout(grip_);
    gripRow->setContentsMargins(0, 0, 0, 0);
    // The alignment keeps the capsule at its own size in the middle, while the strip around it
    // spans the full width and takes the drag.
    gripRow->addWidget(new GripCapsule(grip_), 0, Qt::AlignCenter);
    column->addWidget(grip_);

    auto* headerBox = new QWidget(this);
    auto* headerOuter = new QHBoxLayout(headerBox);
    headerOuter->setContentsMargins(layout::horizontalPadding, 6, layout::horizontalPadding, 10);
    header_ = new TintedArea(0.05, 8, headerBox);
    header_->setObjectName(QStringLiteral("searchHeader"));
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(10, 7, 10, 7);
    headerRow->setSpacing(10);
    // buildHeader() fetches the header's layout and casts it to QHBoxLayout, so the row has to be
    // installed before this call.
    buildHeader(header_);
    headerOuter->addWidget(header_);
    column->addWidget(headerBox);

    auto* chipsBox = new QWidget(this);
    // Kept as a member because sync() rewrites its bottom margin when the tag row comes or goes.
    chipsLayout_ = new QHBoxLayout(chipsBox);
    chipsLayout_->setContentsMargins(layout::horizontalPadding, 0, layout::horizontalPadding,
                                     layout::chipsPadding);
    chips_ = area("categoryChipsArea", chipsBox);
    auto* chipsRow = new QHBoxLayout(chips_);
    chipsRow->setContentsMargins(0, 0, 0, 0);
    categoryRow_ = new SpotlightCategoryChips(model_);
    chipsRow->addWidget(new SidewaysScroll(categoryRow_, chips_));
    chipsLayout_->addWidget(chips_);
    column->addWidget(chipsBox);

    tagRow_ = area("tagRow", this);
    auto* tagLayout = new QHBoxLayout(tagRow_);
    tagLayout->setContentsMargins(layout::horizontalPadding, 0, layout::horizontalPadding, 10);
    tagChips_ = new SpotlightTagRow(model_);
    tagLayout->addWidget(new SidewaysScroll(tagChips_, tagRow_));
    column->addWidget(tagRow_);

    column->addWidget(divider(Qt::Horizontal, 0.4, this));
    split_ = buildSplit();
    column->addWidget(split_, 1);
    emptyState_ = area("emptyState", this);
    auto* emptyColumn = new QVBoxLayout(emptyState_);
    emptyColumn->setSpacing(8);
    emptyColumn->setAlignment(Qt::AlignCenter);
    emptySymbol_ = new QLabel(emptyState_);
    emptySymbol_->setObjectName(QStringLiteral("emptySymbol"));
    emptyTitle_ = new QLabel(emptyState_);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptySubtitle_ = new QLabel(emptyState_);
    emptySubtitle_->setObjectName(QStringLiteral("emptySubtitle"));
    for (QLabel* label : {emptySymbol_, emptyTitle_, emptySubtitle_}) {
        label->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(label, 0, Qt::AlignHCenter);
    }
    // Has the same stretch as the split. sync() shows one of the two at a time, so the one shown
    // takes all the free height and the footer stays at the bottom.
    column->addWidget(emptyState_, 1);

    footer_ = new FooterBand(this);
    footer_->setObjectName(QStringLiteral("footer"));
    auto* footerRow = new QHBoxLayout(footer_);
    footerRow->setContentsMargins(14, 8, 14, 8);
    footerRow->setSpacing(12);
    footerBar_ = new SpotlightFooter(model_, footer_);
    footerRow->addWidget(footerBar_);
    column->addWidget(footer_);

    // Over the content on both sides: the panel is not movable by its background.
    leadingStrip_ = new WindowDragHandle(this);
    trailingStrip_ = new WindowDragHandle(this);
    leadingStrip_->setObjectName(QStringLiteral("leadingDragStrip"));
    trailingStrip_->setObjectName(QStringLiteral("trailingDragStrip"));
    // The strips belong to no layout, so they are placed by hand, here and again on each resize.
    placeDragStrips();
}

// The list keeps its fixed width and the right pane takes the rest: 840 less 320 for the list and
// 1 for the divider leaves 519.
QWidget* SpotlightHUDView::buildSplit() {
    auto* split = area("split", this);
    auto* row = new QHBoxLayout(split);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    list_ = area("resultListArea", split);
    list_->setFixedWidth(layout::listWidth);
    auto* listColumn = new QVBoxLayout(list_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    resultList_ = new SpotlightResultList(model_, controller_.executor(), sources_, list_);
    listColumn->addWidget(resultList_);
    row->addWidget(list_);
    row->addWidget(divider(Qt::Vertical, 0.3, split));
    rightPane_ = new TintedArea(0.02, 0, split);
    rightPane_->setObjectName(QStringLiteral("rightPane"));
    auto* paneColumn = new QVBoxLayout(rightPane_);
    paneColumn->setContentsMargins(0, 0, 0, 0);
    rightPanes_ = new QStackedWidget(rightPane_);
    // In the order of spotlight_layout::RightPane.
    QWidget* placeholder = area("previewPlaceholder", rightPanes_);
    auto* placeholderColumn = new QVBoxLayout(placeholder);
    auto* placeholderText =
        new QLabel(QStringLiteral("Select an item to view preview"), placeholder);
    placeholderText->setObjectName(QStringLiteral("placeholderText"));
    placeholderText->setAlignment(Qt::AlignCenter);
    placeholderText->setStyleSheet(QStringLiteral("QLabel { font-size: 12px; color: %1; }")
                                       .arg(palette().color(QPalette::PlaceholderText).name()));
    placeholderColumn->addWidget(placeholderText);
    rightPanes_->addWidget(placeholder);
    // Added after the placeholder, these become pages 1 and 2, the values of RightPane::preview
    // and RightPane::multiSelection. sync() picks the page by that number, so a new order here
    // needs the same order in the enum.
    for (const char* name : {"previewPane", "multiSelectionPane"}) {
        QWidget* pane = area(name, rightPanes_);
        auto* stack = new QVBoxLayout(pane);
        stack->setContentsMargins(layout::panePadding, layout::panePadding, layout::panePadding,
                                  layout::panePadding);
        stack->setSpacing(layout::paneSpacing);
        stack->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        rightPanes_->addWidget(pane);
        if (QLatin1String(name) == QLatin1String("previewPane")) {
            previewPane_ = new SpotlightPreviewPane(model_, controller_.executor(), thumbnails_,
                                                    sources_, pane);
            // Clears the alignment set above, so that the preview can fill the page instead of
            // keeping to its top corner.
            stack->setAlignment(Qt::Alignment());
            stack->addWidget(previewPane_);
        }
        if (QLatin1String(name) == QLatin1String("multiSelectionPane")) {
            multiPane_ = new SpotlightMultiSelectionPane(model_, sources_.icon, pane);
            stack->setAlignment(Qt::Alignment());
            stack->addWidget(multiPane_);
        }
    }
    paneColumn->addWidget(rightPanes_);
    row->addWidget(rightPane_, 1);
    return split;
}

// Reads the whole state rather than what changed, so a single call makes up for any number of
// changes that arrived while the panel was hidden.
void SpotlightHUDView::sync() {
    // Hidden, nothing is drawn (copies keep coming while the panel is away): after the first
    // sync (which fills the regions) the showing syncs once for whatever changed meanwhile.
    if (!isVisible() && synced_)
        return;
    synced_ = true;
    const SpotlightHUDState& s = model_.state();
    const QString query = QString::fromStdString(s.searchQuery);
    // setText() moves the cursor to the end and drops the undo history even for equal text, so the
    // field is written only when it differs. After ordinary typing it already matches.
    if (searchField_->text() != query)
        searchField_->setText(query);
    clear_->setVisible(!s.searchQuery.empty());
    syncHeaderIcon();
    categoryRow_->sync();
    tagChips_->sync();
    tagRow_->setVisible(layout::showsTagRow(s));
    // Taken from the layout and set back, so only the bottom changes: 6 above the tag row, 10
    // without it.
    QMargins margins = chipsLayout_->contentsMargins();
    margins.setBottom(layout::chipsBottomPadding(s));
    chipsLayout_->setContentsMargins(margins);
    const bool empty = layout::showsEmptyState(s);
    split_->setVisible(!empty);
    emptyState_->setVisible(empty);
    // The enum's value is the page index; buildSplit() adds the pages in that order.
    rightPanes_->setCurrentIndex(int(layout::rightPane(s)));
    // Only the pane on top is brought up to date. The other catches up in the sync that brings it
    // forward.
    if (layout::rightPane(s) == layout::RightPane::multiSelection)
        multiPane_->sync();
    if (layout::rightPane(s) == layout::RightPane::preview)
        previewPane_->sync();
    footerBar_->sync();
    if (empty)
        syncEmptyState();
    // The controller sets isSearchFocused on a later turn after a showing, and this is where the
    // request takes effect. A field that already has the focus is left alone, so repeated syncs do
    // not ask again.
    if (s.isSearchFocused && isVisible() && !searchField_->hasFocus())
        searchField_->setFocus(Qt::OtherFocusReason);
    // paintEvent() works the colour out for itself; the remembered one only serves to ask for a
    // repaint when the theme or the colour scheme has really changed it.
    if (const QColor background = backgroundColor(); background != shownBackground_) {
        shownBackground_ = background;
        update();
    }
}

// The reverse of the cast in sync(): it tells which page is on top now, which may lag behind the
// state while the panel is hidden.
spotlight_layout::RightPane SpotlightHUDView::shownRightPane() const {
    return spotlight_layout::RightPane(rightPanes_->currentIndex());
}

// Called only while no rows are listed. The query and the progress of the search together choose
// the texts.
void SpotlightHUDView::syncEmptyState() {
    const spotlight_footer::EmptyState texts =
        spotlight_footer::emptyState(model_.state().searchQuery, model_.searchProgress());
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    QColor secondary = theme.secondary();
    emptySymbol_->setProperty("symbol", texts.symbol);
    // One colour variable serves twice, at 0.6 for the symbol and later at 0.8 for the subtitle,
    // so the pixmap must be drawn before the second change.
    secondary.setAlphaF(0.6f);
    emptySymbol_->setPixmap(SymbolIcons::pixmap(texts.symbol, 28, secondary, devicePixelRatioF()));
    emptyTitle_->setText(texts.title);
    // A style sheet set again polishes its label again: only a changed one is set.
    const auto restyle = [](QLabel* label, const QString& sheet) {
        if (label->styleSheet() != sheet)
            label->setStyleSheet(sheet);
    };
    restyle(emptyTitle_, QStringLiteral("font-size: 14px; font-weight: 500; color: %1;")
                             .arg(theme.secondary().name()));
    emptySubtitle_->setText(texts.subtitle);
    // A hidden label takes neither height nor spacing, so a title without a subtitle stays
    // centred.
    emptySubtitle_->setVisible(!texts.subtitle.isEmpty());
    secondary.setAlphaF(0.8f);
    // HexArgb writes the opacity into the colour: 0.8 becomes cc in front of the red, green and
    // blue. A plain name(), as used for the title, would leave it out.
    restyle(emptySubtitle_,
            QStringLiteral("font-size: 12px; color: %1;").arg(secondary.name(QColor::HexArgb)));
}

// The preview pane exists from the constructor on, so this may be called at any time after it.
void SpotlightHUDView::setLinkServices(WebMetadataCache& cache, Workspace& workspace) {
    previewPane_->setLinkServices(cache, workspace);
}

// Places the sign 12 to the left of the footer's first visible label, centred on that label's
// height, in the coordinates of `host`, which must be an ancestor of the label. With the label
// starting at x 600 and its middle at y 520, a sign of 80 by 16 goes to 508, 512.
QRect SpotlightHUDView::unsavedSignFrame(QSize sign, const QWidget& host) const {
    const QLabel& next =
        footerBar_->betaBadge().isVisible() ? footerBar_->betaBadge() : footerBar_->countLabel();
    const QPoint start = next.mapTo(&host, QPoint(0, next.height() / 2));
    return QRect(QPoint(start.x() - 12 - sign.width(), start.y() - sign.height() / 2), sign);
}

// Both labels that unsavedSignFrame() may measure from, whether visible or not. They still belong
// to the footer.
std::vector<QWidget*> SpotlightHUDView::unsavedSignNeighbours() const {
    return {&footerBar_->betaBadge(), &footerBar_->countLabel()};
}

QColor SpotlightHUDView::backgroundColor() const {
    return layout::background(model_.appTheme(), ThemePalette::colorScheme(palette()));
}

void SpotlightHUDView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), layout::cornerRadius, layout::cornerRadius);
    // The corners outside the rounded shape stay unpainted. Under the classic theme the colour is
    // transparent, so this fill adds nothing.
    p.fillPath(shape, backgroundColor());
}

void SpotlightHUDView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeDragStrips();
}

// The strips run the full height at both edges; in a panel 840 wide the trailing one starts at
// 834. Raising them puts them above their sibling widgets, which would otherwise get the mouse at
// the edges.
void SpotlightHUDView::placeDragStrips() {
    leadingStrip_->setGeometry(0, 0, layout::sideDragStripWidth, height());
    trailingStrip_->setGeometry(width() - layout::sideDragStripWidth, 0, layout::sideDragStripWidth,
                                height());
    leadingStrip_->raise();
    trailingStrip_->raise();
}

void SpotlightHUDView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Comes before sync() so that the first showing already has its rows. On later showings it
    // does nothing, as panelWillShow() has the refresh then.
    controller_.viewAppeared();
    // Qt already counts the widget as visible during its show event, so this call is not cut short
    // and draws what was skipped while hidden.
    sync();
}

} // namespace tandle
