/*
 * Draws the compact list panel: a header with category and query, the scrolled rows or a text in
 * their place, and a footer. The model owns the state. Keys and clicks become calls on it, and its
 * `changed` signal comes back to sync(), which reads the state afresh and brings header, rows and
 * footer in line with it. A changed query updates the header at once and the rest later, through
 * typed_. Changes in the store lead to sync() too, and rows that scroll into view make the model
 * ask for further pages.
 */
#include "tandle/compact/InlineCaretView.h"

#include "core/store/HistoryStore.h"
#include "tandle/compact/InlineCaretModel.h"
#include "tandle/compact/InlineFooterHint.h"
#include "tandle/compact/InlineRowView.h"
#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/CountText.h"
#include "tandle/presentation/EmptyListText.h"
#include "tandle/presentation/TypedQuery.h"
#include "tandle/system/ThumbnailViewSource.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tandle {

namespace {

constexpr double caretCornerRadius = 10;

// An area filled with the primary text colour at a low opacity.
class Band : public QWidget {
public:
    Band(double opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Read from the palette at each paint, so a palette change needs no call here.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(float(opacity_));
        p.fillRect(rect(), fill);
    }

private:
    double opacity_;
};

// The category chip's capsule, in the accent colour at a low opacity.
class Capsule : public QWidget {
public:
    using QWidget::QWidget;
    // Set by syncHeader() each time a category is shown, because the accent depends on the theme
    // setting.
    QColor fill;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Half the height as the radius makes the ends semicircles: a chip 20 high gets a radius
        // of 10.
        const double r = height() / 2.0;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
};

// The two factors multiply: 0.4 is drawn at an alpha of 0.06, 0.35 at 0.0525.
QWidget* divider(double opacity, QWidget* parent) {
    // The separator colour, at the given opacity.
    auto* line = new Band(0.15 * opacity, parent);
    line->setFixedHeight(1);
    return line;
}

QString categorySymbol(ItemCategory category) {
    // Without a default case, compiler warnings can point at a category added without a symbol;
    // the return after the switch serves only values outside the enumerators.
    switch (category) {
    case ItemCategory::all:
        return QStringLiteral("tray.full.fill");
    case ItemCategory::favorites:
        return QStringLiteral("star.fill");
    case ItemCategory::images:
        return QStringLiteral("photo");
    case ItemCategory::files:
        return QStringLiteral("doc.fill");
    case ItemCategory::tags:
        return QStringLiteral("tag.fill");
    }
    return QStringLiteral("tray.full.fill");
}

// A row's tap brings only its item, so the modifiers are read from the application when it
// arrives. Ctrl becomes `command` and Meta becomes `control`, which makes Ctrl+click the one that
// handleRowTap() takes for picking.
unsigned heldModifiers() {
    const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
    unsigned flags = 0;
    if (m & Qt::ShiftModifier)
        flags |= KeyChord::shift;
    if (m & Qt::ControlModifier)
        flags |= KeyChord::command;
    if (m & Qt::AltModifier)
        flags |= KeyChord::option;
    if (m & Qt::MetaModifier)
        flags |= KeyChord::control;
    return flags;
}

QToolButton* plainButton(const QString& symbol, int size, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // A click on the button must not take the keyboard from the view, which handles the keys.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(size, size));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    // Only the symbol's name is kept here; syncHeader() sets the icon itself, in the theme's
    // colours.
    button->setProperty("symbol", symbol);
    return button;
}

} // namespace

InlineCaretView::InlineCaretView(InlineCaretModel& model, Executor& executor,
                                 ThumbnailCache& thumbnails, QWidget* parent)
    : QWidget(parent), model_(model),
      thumbnails_(std::make_unique<ThumbnailViewSource>(executor, thumbnails, [this] {
          // A thumbnail landed: the image rows draw it.
          for (InlineRowView* row : rows_)
              row->update();
      })) {
    setObjectName(QStringLiteral("inlineCaret"));
    // The view is the panel's one key target.
    setFocusPolicy(Qt::StrongFocus);
    // Has to come before the connections and the first sync(), which use the widgets made here.
    build();
    // A key typed into the query is drawn at once; its rows follow once it is on screen, and a
    // burst of keys searches once.
    typed_ = new TypedQuery(this, [this](const QString&) {
        // There is no former state to hand over at this point, and sync() does not scroll without
        // one, so the highlight is brought into view by a call of its own.
        sync(nullptr);
        showSelectedRow();
    });
    changed_ = model_.changed.connect([this](const InlineCaretState& before) {
        // With the query unchanged everything is synced within this call, and the former state
        // lets sync() see whether the highlight moved.
        if (before.searchQuery == model_.state().searchQuery) {
            sync(&before);
            return;
        }
        // Until typed_ calls back, the rows and the count still belong to the former query while
        // the model already holds the new one.
        syncHeader();
        update();
        typed_->typed(QString::fromStdString(model_.state().searchQuery));
    });
    // Without a former state the list is not scrolled to the highlight, so an arriving item does
    // not pull the user back to it.
    storeChanged_ = model_.store().changed.connect([this] { sync(nullptr); });
    sync(nullptr);
}

InlineCaretView::~InlineCaretView() = default;

void InlineCaretView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new Band(0.04, this);
    header_->setObjectName(QStringLiteral("header"));
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(10, 6, 10, 6);
    headerRow->setSpacing(6);
    // syncHeader() casts chip_ back to Capsule to set its fill, so nothing but a Capsule may be
    // stored there.
    auto* chip = new Capsule(header_);
    chip_ = chip;
    chip_->setObjectName(QStringLiteral("categoryChip"));
    auto* chipRow = new QHBoxLayout(chip_);
    chipRow->setContentsMargins(6, 2, 6, 2);
    chipRow->setSpacing(4);
    chipIcon_ = new QLabel(chip_);
    chipTitle_ = new QLabel(chip_);
    chipTitle_->setFont(pixelSized(font(), 11, QFont::DemiBold));
    auto* chipClose = plainButton(QStringLiteral("xmark"), 8, chip_);
    // syncHeader() finds the button by this name to give it its icon, so the two strings have to
    // stay the same.
    chipClose->setObjectName(QStringLiteral("categoryChipClose"));
    connect(chipClose, &QToolButton::clicked, this, [this] { model_.clearCategory(); });
    chipRow->addWidget(chipIcon_);
    chipRow->addWidget(chipTitle_);
    chipRow->addWidget(chipClose);
    headerRow->addWidget(chip_);
    magnifier_ = new QLabel(header_);
    headerRow->addWidget(magnifier_);
    query_ = new QLabel(header_);
    query_->setObjectName(QStringLiteral("query"));
    query_->setFont(pixelSized(font(), 12, QFont::Medium));
    // Otherwise QLabel would guess the format, and a query such as "<b>x</b>" would be shown as
    // markup instead of as typed.
    query_->setTextFormat(Qt::PlainText);
    headerRow->addWidget(query_, 0);
    // The stretch takes the spare width: the query's label stays as narrow as its text, also when
    // drawn as selected, and the clear button sits at the right end.
    headerRow->addStretch(1);
    clearButton_ = plainButton(QStringLiteral("xmark.circle.fill"), 11, header_);
    clearButton_->setObjectName(QStringLiteral("clearQuery"));
    connect(clearButton_, &QToolButton::clicked, this, [this] { model_.clearQuery(); });
    headerRow->addWidget(clearButton_);
    // The band keeps its height with nothing in it.
    header_->setMinimumHeight(12 + 18);
    column->addWidget(header_);
    column->addWidget(divider(0.4, this));

    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden, but still the holder of the scroll position: the wheel and ensureWidgetVisible()
    // move it, and rowsCameIntoView() reads its value.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setWidgetResizable(true);
    list_->viewport()->setAutoFillBackground(false);
    rowsBox_ = new QWidget(list_);
    rowsBox_->setAutoFillBackground(false);
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(5, 5, 5, 5);
    rowsLayout_->setSpacing(2);
    // Holds a short list at the top. syncRows() inserts every row at its own index, so the stretch
    // remains the last entry.
    rowsLayout_->addStretch(1);
    list_->setWidget(rowsBox_);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { rowsCameIntoView(); });
    column->addWidget(list_, 1);

    emptyState_ = new QWidget(this);
    emptyState_->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(emptyState_);
    emptyColumn->setContentsMargins(0, 18, 0, 18);
    emptyColumn->setSpacing(6);
    emptyColumn->setAlignment(Qt::AlignCenter);
    emptyIcon_ = new QLabel(emptyState_);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyText_ = new QLabel(emptyState_);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setFont(pixelSized(font(), 12));
    emptyColumn->addWidget(emptyIcon_);
    emptyColumn->addWidget(emptyText_);
    // The empty state has the same stretch as the list and takes its place: syncRows() shows one
    // and hides the other.
    column->addWidget(emptyState_, 1);

    column->addWidget(divider(0.35, this));
    footer_ = new Band(0.03, this);
    footer_->setObjectName(QStringLiteral("footer"));
    footerLayout_ = new QHBoxLayout(footer_);
    footerLayout_->setContentsMargins(9, 5, 9, 5);
    footerLayout_->setSpacing(footerSpacing);
    // Not put in the layout here: fitFooter() places the count after the hints each time it lays
    // out the footer.
    count_ = new QLabel(footer_);
    count_->setObjectName(QStringLiteral("count"));
    column->addWidget(footer_);
}

// Brings the whole view in line with the model. `before` is the state ahead of the change, or null
// where none is known.
void InlineCaretView::sync(const InlineCaretState* before) {
    syncHeader();
    syncRows();
    syncFooter();
    // Comes after syncRows(), because showSelectedRow() looks the index up in the rebuilt rows_.
    if (before && before->selectedIndex != model_.state().selectedIndex)
        showSelectedRow();
    // Every change puts the keyboard back on the view, as long as the panel is up.
    if (isVisible() && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    update();
}

void InlineCaretView::showSelectedRow() {
    const int i = model_.state().selectedIndex;
    // The index can lie past the last row when the list got shorter, and there is then nothing to
    // scroll to. The zero margins scroll only as far as it takes to show the row.
    if (i >= 0 && i < static_cast<int>(rows_.size()))
        list_->ensureWidgetVisible(rows_[static_cast<std::size_t>(i)], 0, 0);
}

void InlineCaretView::syncHeader() {
    const InlineCaretState& s = model_.state();
    // Resolved on each call, so a new theme setting shows at the next sync. The local name hides
    // QWidget::palette(), hence the `this->`.
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme(), this->palette());
    const bool hasCategory = s.selectedCategory != ItemCategory::all;
    chip_->setVisible(hasCategory);
    if (hasCategory) {
        QColor fill = palette.accent();
        fill.setAlphaF(0.18f);
        static_cast<Capsule*>(chip_)->fill = fill;
        chipIcon_->setPixmap(SymbolIcons::pixmap(categorySymbol(s.selectedCategory), 10,
                                                 palette.accent(), devicePixelRatioF()));
        // Only the pointer is passed on, so the characters from rawValue() have to end in a null.
        chipTitle_->setText(QString::fromUtf8(rawValue(s.selectedCategory).data()));
        QPalette titlePalette = chipTitle_->palette();
        titlePalette.setColor(QPalette::WindowText, palette.accent());
        chipTitle_->setPalette(titlePalette);
        auto* close = chip_->findChild<QToolButton*>(QStringLiteral("categoryChipClose"));
        close->setIcon(SymbolIcons::icon(QStringLiteral("xmark"), palette.accent(), 8));
    }
    const bool hasQuery = !s.searchQuery.empty();
    magnifier_->setVisible(hasQuery);
    query_->setVisible(hasQuery);
    clearButton_->setVisible(hasQuery);
    if (hasQuery) {
        magnifier_->setPixmap(SymbolIcons::pixmap(QStringLiteral("magnifyingglass"), 11,
                                                  palette.accent(), devicePixelRatioF()));
        query_->setText(QString::fromStdString(s.searchQuery));
        // A selected query is white on the accent colour.
        query_->setStyleSheet(s.isSearchSelected
                                  ? QStringLiteral("QLabel { color: white; background: %1; "
                                                   "border-radius: 3px; padding: 1px 4px; }")
                                        .arg(palette.accent().name())
                                  : QStringLiteral("QLabel { color: %1; background: transparent; "
                                                   "padding: 0; }")
                                        .arg(palette.primary().name(QColor::HexArgb)));
        clearButton_->setIcon(
            SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), palette.secondary(), 11));
    }
}

// Works in two steps. The row widgets are made anew only when the listed items differ from those
// shown; then number, highlight and staging are written to every row. Moving the highlight or
// staging a row thus keeps the widgets.
void InlineCaretView::syncRows() {
    const InlineCaretState& s = model_.state();
    const std::vector<ClipboardItem> items = model_.filteredItems();
    // The size is compared first, so that rows_[i] exists for each item in the loop, which stops
    // at the first difference.
    bool same = items.size() == rows_.size();
    for (std::size_t i = 0; same && i < items.size(); ++i)
        same = rows_[i]->fields().item == items[i];
    if (!same) {
        // Later, not now: a row's own menu or click may be what changed the list.
        for (InlineRowView* row : rows_) {
            // The old rows live on until the event loop deletes them, so they must leave the
            // layout and the screen now; left in the layout, they would also shift the places of
            // the new ones.
            rowsLayout_->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        rows_.clear();
        // Forgetting what was in view makes the new first and last rows count as arrivals, so they
        // can ask for their pages again.
        visibleRows_.clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            InlineRowView::Fields fields;
            fields.item = items[i];
            auto* row = new InlineRowView(model_, *thumbnails_, std::move(fields), rowsBox_);
            row->onTap = [this](const ClipboardItem& item) {
                model_.handleRowTap(item, heldModifiers());
            };
            rowsLayout_->insertWidget(static_cast<int>(i), row);
            rows_.push_back(row);
        }
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        InlineRowView::Fields fields = rows_[i]->fields();
        // Row number and staging position are handed over counting from 1, while the model counts
        // from 0: with selectedIndex 2 the highlighted row has number 3, and the id staged first
        // has position 1.
        fields.index = static_cast<int>(i) + 1;
        fields.isSelected = static_cast<int>(i) == s.selectedIndex;
        fields.isStaged = s.staging.contains(fields.item.id);
        const std::optional<int> position = s.staging.indexOf(fields.item.id);
        fields.stagingPosition = position ? std::optional<int>(*position + 1) : std::nullopt;
        rows_[i]->setFields(std::move(fields));
    }
    const bool empty = items.empty();
    list_->setVisible(!empty);
    emptyState_->setVisible(empty);
    if (empty) {
        QColor icon = palette().color(QPalette::PlaceholderText);
        icon.setAlphaF(0.6f);
        emptyIcon_->setPixmap(
            SymbolIcons::pixmap(QStringLiteral("doc.on.clipboard"), 16, icon, devicePixelRatioF()));
        // The text follows the query only: an empty category reads as an empty clipboard.
        emptyText_->setText(s.searchQuery.empty()
                                ? QStringLiteral("Clipboard is empty")
                                : emptySearchText(model_.store().searchProgress(),
                                                  QStringLiteral("No matches found")));
        QPalette textPalette = emptyText_->palette();
        textPalette.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
        emptyText_->setPalette(textPalette);
    }
    if (!same) {
        // The box takes its rows' height at once, so the highlight can be scrolled to before
        // the next layout pass; its width stays the list's, also while the list is empty or
        // hidden: rows laid out in a box shrunk to an empty list's would stay zero wide.
        rowsBox_->resize(list_->viewport()->width(),
                         std::max(list_->viewport()->height(), rowsLayout_->sizeHint().height()));
    }
    // Called on every sync and not just on scrolling: a list too short to scroll sends no
    // valueChanged, yet its first and last rows are in view and may have pages beyond them.
    rowsCameIntoView();
}

// Tells the model about rows that were out of view at the last call and are in view now. A row
// that stays in view is reported once; one that leaves and returns is reported again.
void InlineCaretView::rowsCameIntoView() {
    // Nothing is in view while the panel or the list is hidden. The remembered rows stay as they
    // are, and the sync in showEvent() catches up.
    if (!isVisible() || !list_->isVisible())
        return;
    // In the coordinates of rowsBox_, like the rows' geometry: scrolled by 200 in a viewport 300
    // high, it covers y from 200 to 499.
    const QRect viewport(QPoint(0, list_->verticalScrollBar()->value()), list_->viewport()->size());
    std::set<Uuid> visible;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i]->geometry().intersects(viewport))
            continue;
        const Uuid& id = rows_[i]->fields().item.id;
        visible.insert(id);
        // The model only posts the load for later, so rows_ is not rebuilt while this loop walks
        // it.
        if (!visibleRows_.count(id))
            model_.loadMoreIfNeeded(static_cast<int>(i));
    }
    visibleRows_ = std::move(visible);
}

void InlineCaretView::syncFooter() {
    const InlineCaretState& s = model_.state();
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme(), this->palette());
    const bool staging = s.isStagingMode();
    const int staged = s.staging.count();
    // The staged count is part of the button titles, so going from 2 to 3 rebuilds them although
    // the mode stays. The empty check covers the first call, when nothing has been made yet.
    if (footerItems_.empty() || staging != footerStaging_ || staged != footerStagedCount_) {
        // Later, not now: the button being clicked may be what changed the footer.
        for (QWidget* item : footerItems_) {
            footerLayout_->removeWidget(item);
            item->hide();
            item->deleteLater();
        }
        footerItems_.clear();
        std::vector<InlineFooterHint*> hints;
        if (!staging) {
            // No click is connected to these hints; they name keys, unlike the buttons for staged
            // rows below.
            for (const auto& [key, label] : std::vector<std::pair<QString, QString>>{
                     {QStringLiteral("↵"), QStringLiteral("Copy")},
                     {QStringLiteral("Space"), QStringLiteral("Preview")},
                     {QStringLiteral("⌘1–9"), QStringLiteral("Quick Copy")},
                     {QStringLiteral("⌘P"), QStringLiteral("Star")},
                     {QStringLiteral("⌘,"), QStringLiteral("Settings")}})
                hints.push_back(new InlineFooterHint(key, label, false, footer_));
        } else {
            const QString n = QString::number(staged);
            auto* pasteAll = new InlineFooterHint(
                QStringLiteral("↵"), QStringLiteral("Paste All (%1)").arg(n), true, footer_);
            connect(pasteAll, &QAbstractButton::clicked, this, [this] { model_.pasteAllStaged(); });
            // Stack and Loop make the same call with a different `looping` argument. The buttons
            // exist from two staged rows on, so the model takes the staged rows and not those
            // below the highlight.
            auto* stack = new InlineFooterHint(QStringLiteral("⌘S"),
                                               QStringLiteral("Stack (%1)").arg(n), true, footer_);
            connect(stack, &QAbstractButton::clicked, this,
                    [this] { model_.startPasteStack(false); });
            auto* loop = new InlineFooterHint(QStringLiteral("⌘L"),
                                              QStringLiteral("Loop (%1)").arg(n), true, footer_);
            connect(loop, &QAbstractButton::clicked, this,
                    [this] { model_.startPasteStack(true); });
            auto* clear =
                new InlineFooterHint(QStringLiteral("⌘D"), QStringLiteral("Clear"), true, footer_);
            connect(clear, &QAbstractButton::clicked, this, [this] { model_.clearStaged(); });
            hints = {pasteAll, stack, loop, clear};
        }
        // Only InlineFooterHint objects may go into footerItems_: footerEntries() and
        // clickFooter() cast its widgets back to that type.
        for (InlineFooterHint* hint : hints)
            footerItems_.push_back(hint);
        footerStaging_ = staging;
        footerStagedCount_ = staged;
    }
    QPalette countPalette = count_->palette();
    if (staging) {
        count_->setText(QStringLiteral("%1 staged").arg(staged));
        count_->setFont(pixelSized(font(), 9.5, QFont::DemiBold));
        countPalette.setColor(QPalette::WindowText, palette.accent());
    } else {
        // Counts the rows the list holds now, which may be fewer than the history has until
        // further pages are loaded.
        count_->setText(counted(std::int64_t(model_.filteredItems().size()), "clip", "clips"));
        count_->setFont(pixelSized(font(), 9.5));
        countPalette.setColor(QPalette::WindowText, palette.secondary());
    }
    count_->setPalette(countPalette);
    // Needed even when the hints were kept, since a new count text can be wider or narrower.
    fitFooter();
}

void InlineCaretView::fitFooter() {
    // One line: every hint (or button) beside the count, closer together if need be; else the
    // ones that fit, in their order. The desktop's key names ("Ctrl+1–9") are wider than glyphs.
    const QMargins margins = footerLayout_->contentsMargins();
    // The view's width is the footer's too, as the column has no margins.
    const int room = width() - margins.left() - margins.right();
    // The count follows a stretch: a spacing before and after it (at least the 2 asked for).
    const auto widthAt = [this](int spacing, std::size_t items) {
        // With spacings of 10 and 4, a count 50 wide and five hints of 45 need 60 + 5 * 55 = 335,
        // or 54 + 5 * 49 = 299 when tight. A room of 300 then takes all five at the tight spacing.
        int total = count_->sizeHint().width() + spacing;
        for (std::size_t i = 0; i < items; ++i)
            total += footerItems_[i]->sizeHint().width() + spacing;
        return total;
    };
    std::size_t shown = footerItems_.size();
    int spacing = footerSpacing;
    // The tight spacing is used only if it saves every hint. In a room of 290 neither spacing
    // holds all five, so the normal one stays and four are shown: 60 + 4 * 55 = 280.
    if (widthAt(spacing, shown) > room && widthAt(footerTightSpacing, shown) <= room)
        spacing = footerTightSpacing;
    while (shown > 0 && widthAt(spacing, shown) > room)
        --shown;
    // Emptied completely, so that the old stretch goes as well. takeAt() hands each entry over to
    // the caller, who has to delete it.
    while (QLayoutItem* entry = footerLayout_->takeAt(0))
        delete entry; // the widgets stay
    footerLayout_->setSpacing(spacing);
    for (std::size_t i = 0; i < footerItems_.size(); ++i) {
        QWidget* item = footerItems_[i];
        // Left out of the layout but kept in footerItems_, so a wider view or a shorter count can
        // bring the hint back.
        if (i >= shown) {
            item->hide();
            continue;
        }
        footerLayout_->addWidget(item);
        item->show();
    }
    footerLayout_->addStretch(1);
    footerLayout_->addWidget(count_);
    count_->show();
}

void InlineCaretView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitFooter();
}

QStringList InlineCaretView::footerEntries() const {
    QStringList entries;
    for (QWidget* item : footerItems_) {
        auto* hint = static_cast<InlineFooterHint*>(item);
        // isHidden() asks whether the hint itself was hidden, so the entries are also right while
        // the whole panel is off screen.
        if (!hint->isHidden())
            entries << hint->keyText() + QLatin1Char(' ') + hint->label();
    }
    return entries;
}

// Clicks the first clickable hint whose label starts with `label`, so "Stack" finds "Stack (3)"
// whatever the count. False means there was none, as for the plain hints' labels, which have no
// button to click.
bool InlineCaretView::clickFooter(const QString& label) {
    for (QWidget* item : footerItems_) {
        auto* hint = static_cast<InlineFooterHint*>(item);
        if (hint->label().startsWith(label) && hint->isClickable()) {
            // The click runs the model's operation at once, and that may rebuild footerItems_
            // through syncFooter(). The loop must not go on after it.
            hint->click();
            return true;
        }
    }
    return false;
}

// The sign's rectangle in `host` coordinates, centred on the header's height and ending left of
// the clear button, whose room is kept free even while it is hidden. `host` has to be an ancestor
// of the header.
QRect InlineCaretView::unsavedSignFrame(QSize sign, const QWidget& host) const {
    const QPoint end = header_->mapTo(&host, QPoint(header_->width(), header_->height() / 2));
    // For a header 360 wide and 30 high at the host's origin, with a button 15 wide, the right end
    // is 360 - 10 - 15 - 6 = 329. A sign of 40 x 16 then starts at x 289, y 7.
    const int right = end.x() - header_->layout()->contentsMargins().right() -
                      clearButton_->sizeHint().width() - header_->layout()->spacing();
    return QRect(QPoint(right - sign.width(), end.y() - sign.height() / 2), sign);
}

// Where the row of `item` has its trailing mark, in relation to `host`; none when the item is not
// listed or its row is hidden.
std::optional<QRect> InlineCaretView::choiceMarkFrame(const Uuid& item, const QWidget& host) const {
    constexpr int side = ChoiceMark::squareSide;
    for (const InlineRowView* row : rows_) {
        if (row->fields().item.id != item)
            continue;
        // This catches a hidden list or panel only: Qt still calls a row visible when it is
        // scrolled out of the viewport.
        if (!row->isVisible())
            return std::nullopt;
        const QRect trailing = row->trailingFrame(side);
        const QWidget& viewport = *list_->viewport();
        // The row gives the frame in its own coordinates, so it is mapped to the viewport before
        // frameWithin() takes it on to the host.
        return frameWithin(viewport,
                           QRect(row->mapTo(&viewport, trailing.topLeft()), trailing.size()), host);
    }
    return std::nullopt;
}

QColor InlineCaretView::backgroundColor() const {
    return ThemePalette::forSetting(model_.appTheme(), palette()).background();
}

void InlineCaretView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), caretCornerRadius, caretCornerRadius);
    // Only the rounded shape is filled; the corners outside it are left unpainted.
    p.fillPath(shape, backgroundColor());
}

void InlineCaretView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!appeared_) {
        // The first time on screen counts as a showing.
        appeared_ = true;
        model_.resetForShow();
    }
    // Needed at every showing: while the view was hidden, sync() did not take the focus and
    // rowsCameIntoView() returned early.
    sync(nullptr);
    setFocus(Qt::OtherFocusReason);
}

void InlineCaretView::keyPressEvent(QKeyEvent* event) {
    // A key the model does not consume is ignored, so Qt passes it on to the parent widget.
    if (model_.handleKey(KeyChord::from(*event), event->text()))
        event->accept();
    else
        event->ignore();
}

// Qt asks here before it delivers a Tab as an ordinary key; the false lets it go on to
// keyPressEvent().
bool InlineCaretView::focusNextPrevChild(bool) {
    // Tab and Shift+Tab belong to the key map (categories), never to focus moves.
    return false;
}

} // namespace tandle
