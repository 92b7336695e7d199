/*
 * Shows the item categories as capsule tabs, with a pull-down beside them that filters by source
 * application. Clicks and menu choices write to the PopoverState through the model; its changed
 * signal then calls refresh(), which reads the state back and sets the look of the tabs and the
 * title of the pull-down. Counts come from the store and are asked for sparingly, since refresh()
 * runs at every change of the model. A row dropped on the Tags tab is handled by dropOnTagsTab().
 */
#include "tandle/popover/CategoryBar.h"

#include "core/store/HistoryStore.h"
#include "tandle/look/Motion.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverLayoutRules.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/RowContent.h"
#include "tandle/presentation/PullDownButton.h"

#include <QCollator>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace tandle {

namespace {

// Empty for a category without a symbol; contentWidth() and paintEvent() both test for that, so
// measuring and drawing agree.
QString symbolOf(ItemCategory category) {
    switch (category) {
    case ItemCategory::favorites:
        return QStringLiteral("star.fill");
    case ItemCategory::images:
        return QStringLiteral("photo");
    case ItemCategory::files:
        return QStringLiteral("doc.fill");
    case ItemCategory::tags:
        return QStringLiteral("tag.fill");
    default:
        return {};
    }
}

// Looks only at the kinds of data on offer. Whether the drag is one of our rows is settled at the
// drop, by the model's draggingID.
bool carriesRowContent(const QMimeData* data) {
    return data && (data->hasText() || data->hasUrls() || data->hasFormat("image/png"));
}

// A tab: a capsule button; only the Tags tab takes dropped rows and has a context menu.
class CategoryTab final : public QToolButton {
public:
    CategoryTab(ItemCategory category, CategoryBarServices& services, QWidget* parent)
        : QToolButton(parent), category_(category), services_(services) {
        setAcceptDrops(category == ItemCategory::tags);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(10, 10));
        setCursor(Qt::PointingHandCursor);
        // A string_view need not end in a null character, so its size is passed along.
        const std::string_view raw = rawValue(category);
        setToolTip(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
    }

    // The glyph ("All" or a symbol), then on the selected tab its count in a smaller bold font.
    // The button's text stays the whole label for accessibility.
    void setLook(const QString& label, const QString& count, bool selected, const QColor& ink,
                 const QColor& fill) {
        // The bar sets every tab at each change of the popover: an unchanged one stays as drawn.
        if (fill_.isValid() && label == label_ && count == count_ && selected == selected_ &&
            ink == ink_ && fill == fill_)
            return;
        label_ = label;
        count_ = count;
        // fill_ is invalid until the first call, so a new tab takes its colours without a spring,
        // as does a hidden one.
        if (selected != selected_ && fill_.isValid() && isVisible()) {
            // A change of category springs the capsules' colours over from what is drawn now.
            fromInk_ = shownInk();
            // Read before ink_, fill_ and the blend are overwritten: if a spring is cut short at
            // 0.4, the next one starts from the colours drawn at 0.4.
            fromFill_ = shownFill();
            blend_.jumpTo(0);
            blend_.animateTo(1, motions::categoryChange());
        }
        selected_ = selected;
        ink_ = ink;
        fill_ = fill;
        // paintEvent() draws from label_ and count_, not from this text. "All" with a count of 42
        // reads "All 42"; a selected symbol tab has its count alone.
        setText(controlText(count.isEmpty()   ? label
                            : label.isEmpty() ? count
                                              : label + u' ' + count));
        // The size hint depends on the label, the count and the selection, so the layout has to
        // ask for it again.
        updateGeometry();
        update();
    }
    // Shared by measuring and painting; a font set in only one of them would put the text off
    // centre.
    static QFont labelFont(bool selected) {
        QFont f;
        f.setPixelSize(10);
        f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        return f;
    }
    static QFont countFont() {
        QFont f;
        f.setPixelSize(9);
        f.setWeight(QFont::Bold);
        return f;
    }
    QString countText() const { return count_; }

    // The padding comes on both sides: a selected tab with 40 of content is 40 + 2 * 7.5 = 55
    // wide.
    QSize sizeHint() const override {
        const double width = contentWidth() + 2 * horizontalPadding();
        const double height = QFontMetricsF(labelFont(selected_)).height() + 2 * 3.5;
        return QSizeF(width, height).toSize();
    }
    // The same as the hint, so that the layout does not squeeze a tab below its content.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Paints everything itself without the base class, so the style's own button panel and text do
    // not appear.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        p.fillPath(capsule, shownFill());
        // Space beyond the content is split evenly. From here x moves on by the same widths and
        // 3.5 gaps that contentWidth() adds up, so a change to one needs the same change in the
        // other.
        double x = (width() - contentWidth()) / 2.0;
        const double mid = height() / 2.0;
        const QString symbol = symbolOf(category_);
        if (!symbol.isEmpty()) {
            SymbolIcons::paint(p, QRectF(x, mid - 5, 10, 10), symbol, shownInk());
            x += 10 + 3.5;
        }
        p.setPen(shownInk());
        if (!label_.isEmpty()) {
            p.setFont(labelFont(selected_));
            const double w = QFontMetricsF(labelFont(selected_)).horizontalAdvance(label_);
            p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
            x += w + 3.5;
        }
        if (!count_.isEmpty()) {
            p.setFont(countFont());
            p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                       count_);
        }
    }

    // Ignoring the enter event keeps the later move and drop events of this drag from coming here.
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!carriesRowContent(event->mimeData()))
            return event->ignore();
        setTargeted(true);
        event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { setTargeted(false); }
    // Qt sends no leave event after a drop, so the highlight has to be cleared here as well.
    void dropEvent(QDropEvent* event) override {
        setTargeted(false);
        if (dropOnTagsTab(services_.rows, services_.promptNewTag))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (category_ != ItemCategory::tags || !services_.tagsTabMenu)
            return QToolButton::contextMenuEvent(event);
        // popup() returns while the menu is still open, so the menu lives on the heap and deletes
        // itself on closing; otherwise one would pile up under the tab at each use.
        QMenu* menu = buildMenu(services_.tagsTabMenu(), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

private:
    QColor shownFill() const { return mixColors(fromFill_, fill_, blend_.value()); }
    QColor shownInk() const { return mixColors(fromInk_, ink_, blend_.value()); }

    // The highlight is kept in the popover's state, not in the tab, and is written only when it
    // differs, which spares needless updates of the model.
    void setTargeted(bool on) {
        if (services_.rows.model().state().isTagDropTargeted != on)
            services_.rows.model().update([on](PopoverState& s) { s.isTagDropTargeted = on; });
    }

    // The selected tab has 7.5 whatever its category; unselected, All has 8 and the others 6.5.
    double horizontalPadding() const {
        return selected_ ? 7.5 : category_ == ItemCategory::all ? 8 : 6.5;
    }
    // Adds up the parts present, with a gap of 3.5 between neighbours: a symbol of 10 and a count
    // 12 wide make 10 + 12 + 3.5 = 25.5.
    double contentWidth() const {
        std::vector<double> parts;
        if (!symbolOf(category_).isEmpty())
            parts.push_back(10);
        if (!label_.isEmpty())
            parts.push_back(QFontMetricsF(labelFont(selected_)).horizontalAdvance(label_));
        if (!count_.isEmpty())
            parts.push_back(QFontMetricsF(countFont()).horizontalAdvance(count_));
        double width = 0;
        for (double part : parts)
            width += part;
        // The size is made a double before 1 is taken off: with no parts, an unsigned 0 - 1 would
        // wrap to a huge number, while this gives -1, which max() raises to 0.
        return width + 3.5 * std::max<double>(0, double(parts.size()) - 1);
    }

    ItemCategory category_;
    // Refers to the bar's own member, which the tabs share.
    CategoryBarServices& services_;
    QString label_;
    QString count_;
    bool selected_ = false;
    QColor ink_;
    QColor fill_;
    QColor fromInk_;
    QColor fromFill_;
    // Starts at 1, the end of a blend, where the current colours are shown and not the ones
    // blended from.
    MotionValue blend_{this, [this](double) { update(); }, 1.0};
};

} // namespace

// The store stops counting at tabCountCap, so a count that reaches it means "at least this many"
// and is not shown as a number.
QString tabCountText(std::int64_t count) {
    return count < tabCountCap ? QString::number(count) : QStringLiteral("99+");
}

std::int64_t tabCount(HistoryStore& store, ItemCategory category,
                      const std::optional<Uuid>& tagID) {
    // Runs at every refresh of the popover: a count of the whole history grows with it.
    return store.countUpTo(tabCountCap, category,
                           category == ItemCategory::tags ? tagID : std::nullopt);
}

// Sources without a bundle ID are left out, as the filter would have nothing to select them by.
std::vector<AppFilterItem> appFilterItems(HistoryStore& store) {
    std::vector<AppFilterItem> items;
    for (const SourceCount& source : store.sourceCounts())
        if (!source.bundleID.empty())
            items.push_back({source.bundleID, source.name, source.count});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so that names which compare equal, such as two that differ only in case, keep the
    // store's order.
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        return collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
    });
    return items;
}

QString appFilterTitle(const std::vector<AppFilterItem>& items,
                       const std::optional<std::string>& bundleID) {
    // An application that is no longer in the list falls through to the general title, although
    // the filter itself stays set.
    if (bundleID)
        for (const AppFilterItem& item : items)
            if (item.bundleID == *bundleID)
                return QString::fromStdString(item.name);
    return QStringLiteral("All Apps");
}

// The entries keep a pointer to the model, which must outlive them. Their order matters to
// fillAppMenu(), which finds an application's action by its position.
MenuEntries appFilterMenu(PopoverModel& model, const std::vector<AppFilterItem>& items) {
    PopoverModel* m = &model;
    MenuEntries entries{MenuEntry::item(QStringLiteral("All Apps"), {}, [m] {
        m->update([](PopoverState& s) { s.selectedAppBundleID.reset(); });
    })};
    if (!items.empty())
        entries.push_back(MenuEntry::divider());
    for (const AppFilterItem& item : items) {
        const QString title =
            QStringLiteral("%1 (%2)").arg(QString::fromStdString(item.name)).arg(item.count);
        // The ID is captured by value, because the list it comes from may be replaced before the
        // entry is chosen.
        entries.push_back(MenuEntry::item(title, {}, [m, id = item.bundleID] {
            m->update([&id](PopoverState& s) { s.selectedAppBundleID = id; });
        }));
    }
    return entries;
}

// The tag chosen in the filter wins, then the only tag there is; otherwise the user is asked for a
// new one. With two tags and no filter it asks; with one it assigns that one. False means that no
// row of ours was being dragged or that it has left the store's list.
bool dropOnTagsTab(HistoryRowActions& rows,
                   const std::function<void(const std::vector<ClipboardItem>&)>& promptNewTag) {
    const PopoverState& state = rows.model().state();
    if (!state.draggingID)
        return false;
    HistoryStore& store = rows.store();
    const std::vector<ClipboardItem>& items = store.items.get();
    const auto dragged = std::find_if(items.begin(), items.end(), [&](const ClipboardItem& i) {
        return i.id == *state.draggingID;
    });
    if (dragged == items.end())
        return false;
    // A copy, so that it stays intact if the store's list changes while the tag is set or the
    // prompt runs.
    const ClipboardItem item = *dragged;
    // The row stays in our own window: the drag ends accepted but nothing left the app.
    rows.noteDropInsideOwnWindow();
    const std::vector<CustomTag>& tags = store.folders.get();
    // The selected tag may have been deleted since it was chosen, so its ID counts only while a
    // tag still has it.
    const bool filterNamesTag =
        state.selectedTagID && std::any_of(tags.begin(), tags.end(), [&](const CustomTag& t) {
            return t.id == *state.selectedTagID;
        });
    if (filterNamesTag)
        store.setItemTag(item, state.selectedTagID);
    else if (tags.size() == 1)
        store.setItemTag(item, tags.front().id);
    else if (promptNewTag)
        promptNewTag({item});
    return true;
}

CategoryBar::CategoryBar(CategoryBarServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), appFilter_(new QToolButton(this)) {
    // Tests the member, since the parameter has been moved from by now.
    Q_ASSERT_X(services_.promptNewTag && services_.tagsTabMenu, "CategoryBar",
               "the Tags tab needs its new-tag prompt and its context menu");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    for (ItemCategory category : allItemCategories) {
        auto* tab = new CategoryTab(category, services_, this);
        connect(tab, &QToolButton::clicked, this, [this, category] { selectCategory(category); });
        tabs_[category] = tab;
        row->addWidget(tab);
    }
    row->addSpacing(4);
    // The stretch takes up the spare width and keeps the tabs and the filter at opposite ends.
    row->addStretch(1);
    appFilter_->setAutoRaise(true);
    // The search field keeps the keyboard: a focus frame would stay on the button after use.
    appFilter_->setFocusPolicy(Qt::NoFocus);
    // A borderless menu: no bezel in any state. The style's hover panel would also stay drawn
    // after the menu closes, as the menu took the pointer's leave.
    pull_down::make(*appFilter_, QStringLiteral("QToolButton { border: none; background: "
                                                "transparent; padding: 1px 2px; }"));
    appFilter_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    QFont caption = font();
    caption.setPixelSize(10);
    appFilter_->setFont(caption);
    auto* menu = new QMenu(appFilter_);
    appFilter_->setMenu(menu);
    // Built as it opens: the counts are asked of the store each time (and again while it is
    // open, when a large history's counts read apart come in).
    connect(menu, &QMenu::aboutToShow, this,
            [this] { fillAppMenu(appFilterItems(services_.rows.store())); });
    row->addWidget(appFilter_);
    // The signal tells only of later changes, so the first look is set by the call that follows.
    modelChanged_ = services_.rows.model().changed.connect([this] { refresh(); });
    refresh();
}

void CategoryBar::fillAppMenu(std::vector<AppFilterItem> items) {
    QMenu* menu = appFilter_->menu();
    // Kept so that refresh() can tell whether an open menu is out of date, and so that the icons
    // below match the entries.
    menuItems_ = std::move(items);
    menu->clear();
    fillMenu(*menu, appFilterMenu(services_.rows.model(), menuItems_));
    const QList<QAction*> actions = menu->actions();
    for (std::size_t i = 0; i < menuItems_.size() && services_.appIcon; ++i) {
        const QImage icon = services_.appIcon(menuItems_[i].bundleID);
        // The first two actions are "All Apps" and the divider, so application 0 is action 2. With
        // no applications there is no divider, but then the loop does not run either.
        if (!icon.isNull())
            actions[static_cast<qsizetype>(i) + 2]->setIcon(QIcon(QPixmap::fromImage(icon)));
    }
    // Entries landing in the open menu (a large history's applications are counted apart and
    // come after it opened) grow it where it opened: placed again to stay on the screen.
    pull_down::refitOpenMenu(*appFilter_);
}

// Leaving Tags drops the chosen tag in the same update, so no other category is left with a tag
// filter; clicking Tags again keeps it.
void CategoryBar::selectCategory(ItemCategory category) {
    services_.rows.model().update([category](PopoverState& s) {
        s.selectedCategory = category;
        if (category != ItemCategory::tags)
            s.selectedTagID.reset();
    });
}

void CategoryBar::refresh() {
    const PopoverState& state = services_.rows.model().state();
    const QColor accent =
        services_.accent ? services_.accent() : palette().color(QPalette::Highlight);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    for (const auto& [category, tab] : tabs_) {
        const bool selected = state.selectedCategory == category;
        const QString label = category == ItemCategory::all ? QStringLiteral("All") : QString();
        // Only the selected tab is counted, which keeps a refresh to one capped count.
        const QString count =
            selected ? tabCountText(tabCount(services_.rows.store(), category, state.selectedTagID))
                     : QString();
        // The cast holds because the constructor puts nothing but CategoryTab objects into tabs_.
        static_cast<CategoryTab*>(tab)->setLook(
            label, count, selected, palette().color(QPalette::WindowText),
            selected ? faded(accent, 0.2) : faded(secondary, 0.1));
    }
    // Counting every source reads the whole history: only a chosen application needs its name,
    // and an open menu its entries.
    const bool menuOpen = appFilter_->menu()->isVisible();
    std::vector<AppFilterItem> items = state.selectedAppBundleID || menuOpen
                                           ? appFilterItems(services_.rows.store())
                                           : std::vector<AppFilterItem>{};
    // An empty list does no harm here: it is passed only when no application is chosen, and the
    // title is then "All Apps" anyway.
    pull_down::setTitle(*appFilter_, appFilterTitle(items, state.selectedAppBundleID));
    // A menu whose entries are unchanged is left alone rather than cleared and filled under the
    // pointer.
    if (menuOpen && items != menuItems_)
        fillAppMenu(std::move(items));
}

} // namespace tandle
