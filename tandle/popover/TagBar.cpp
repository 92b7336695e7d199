/*
 * Shows the tags as a sideways scrolling row of chips, with All Tags first and New Tag last, and
 * lets a click choose the tag to filter by. The choice lives in the model's selectedTagID, the
 * tags and counts in the store; a change in any of them runs refresh. That rebuilds the tag chips
 * only when the tags' ids, names or order differ, then gives each chip a new look, and last
 * scrolls the chosen one into view. Each chip compares looks itself, so an unchanged one is not
 * repainted.
 */
#include "tandle/popover/TagBar.h"

#include "core/store/HistoryStore.h"
#include "tandle/look/Motion.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/PopoverTags.h"
#include "tandle/popover/RowContent.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tandle {

namespace {

// What a chip shows: an optional dot or symbol, its title, and an optional count in smaller
// type, on a capsule.
struct ChipLook {
    QString title;
    std::optional<std::int64_t> count;
    bool selected = false;
    QColor fill;
    double fillOpacity = 0.08;
    QColor ink;
    std::optional<QColor> dot; // a tag's mark
    QIcon symbol;              // the New Tag chip's plus
    double padding = 7.5;
    double spacing = 3.5;

    // setLook skips the update when looks are equal, so a new field must be compared here or its
    // changes will not be drawn. Icons are compared by cache key: two icons made separately from
    // the same symbol count as different.
    bool operator==(const ChipLook& other) const {
        return title == other.title && count == other.count && selected == other.selected &&
               fill == other.fill && fillOpacity == other.fillOpacity && ink == other.ink &&
               dot == other.dot && symbol.cacheKey() == other.symbol.cacheKey() &&
               padding == other.padding && spacing == other.spacing;
    }
};

constexpr double dotSize = 4.5;
constexpr int symbolSize = 8;
constexpr double verticalPadding = 3;

// A capsule chip drawn by hand: the title and its count differ in size and weight. Its text is
// the title and count together, for accessibility. A tag's chip takes dropped popover rows and
// has its own menu.
class TagChip final : public QToolButton {
public:
    // Returns whether the drop was taken. While it is empty, the chip refuses drags.
    std::function<bool()> onDrop;
    // Called at each context menu request, so the entries are current; while it is empty, the
    // button's default handling applies.
    std::function<MenuEntries()> menu;

    explicit TagChip(QWidget* parent) : QToolButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setAutoRaise(true);
    }

    // The one way to change what the chip shows. It also renews the text and the size, since the
    // count and the weight of a selected title change the width.
    void setLook(const ChipLook& look) {
        if (look == look_)
            return;
        // The colours ease over only when the selection flips on a visible chip that already had a
        // look. A first look, or one set while hidden, is taken on at once.
        if (look.selected != look_.selected && look_.fill.isValid() && isVisible()) {
            // Choosing a tag eases the chips' colours over from what is drawn now.
            fromFill_ = shownFill();
            fromInk_ = shownInk();
            // Both colours are taken before the blend restarts and before look_ is replaced,
            // because shownFill and shownInk read them. A choice changed halfway through thus goes
            // on from the mixed colour instead of jumping.
            blend_.jumpTo(0);
            blend_.animateTo(1, motions::tagSelection());
        }
        look_ = look;
        const QString text = controlText(
            look.count ? QStringLiteral("%1 (%2)").arg(look.title).arg(*look.count) : look.title);
        if (this->text() != text)
            setText(text);
        setProperty("selected", look.selected);
        updateGeometry();
        update();
    }

    // Adds up the same parts, in the same order, as paintEvent draws, so a change to one needs the
    // other. With a title of 40, a count of 15 and a dot, at the default padding and spacing, the
    // width is 15 + 40 + 8 + 18.5 = 81.5, rounded up to 82.
    QSize sizeHint() const override {
        const QFontMetricsF title(titleFont()), count(countFont());
        double width = 2 * look_.padding + title.horizontalAdvance(look_.title);
        if (look_.dot)
            width += dotSize + look_.spacing;
        if (!look_.symbol.isNull())
            width += symbolSize + look_.spacing;
        if (look_.count)
            width += look_.spacing + count.horizontalAdvance(countText());
        return QSize(int(std::ceil(width)), int(std::ceil(title.height() + 2 * verticalPadding)));
    }
    // A chip is not squeezed below its full text; a row too long for the bar scrolls instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Half the height as radius turns both ends into half circles.
        const double radius = bounds.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(shownFill());
        painter.drawRoundedRect(bounds, radius, radius);

        double x = look_.padding;
        const double middle = height() / 2.0;
        if (look_.dot) {
            painter.setBrush(*look_.dot);
            painter.drawEllipse(QRectF(x, middle - dotSize / 2, dotSize, dotSize));
            x += dotSize + look_.spacing;
        }
        if (!look_.symbol.isNull()) {
            look_.symbol.paint(
                &painter, QRect(int(x), int(middle - symbolSize / 2.0), symbolSize, symbolSize));
            x += symbolSize + look_.spacing;
        }
        const QColor ink = shownInk();
        painter.setPen(ink);
        painter.setFont(titleFont());
        const QFontMetricsF title(titleFont());
        // Centres the title's ascent and descent on the middle: with 10 and 3 the baseline lies
        // 3.5 below it. The smaller count is drawn on the same baseline.
        const double baseline = middle + (title.ascent() - title.descent()) / 2;
        painter.drawText(QPointF(x, baseline), look_.title);
        if (!look_.count)
            return;
        x += title.horizontalAdvance(look_.title) + look_.spacing;
        painter.setPen(faded(ink, 0.8));
        painter.setFont(countFont());
        painter.drawText(QPointF(x, baseline), countText());
    }

    // Looks only at the kind of data, to tell early whether a drop is possible; whether it is
    // taken is decided at the drop.
    void dragEnterEvent(QDragEnterEvent* event) override {
        const QMimeData* data = event->mimeData();
        if (onDrop && data &&
            (data->hasText() || data->hasUrls() || data->hasFormat(QStringLiteral("image/png"))))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // The dropped data is not read here. onDrop knows its tag and answers whether the drop was
    // taken, and a refusal is reported back to the drag's source.
    void dropEvent(QDropEvent* event) override {
        if (onDrop && onDrop())
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!menu)
            return QToolButton::contextMenuEvent(event);
        QMenu* shown = buildMenu(menu(), this);
        // popup returns at once, so the menu has to delete itself when it closes; otherwise each
        // request would leave one behind under the chip.
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->popup(event->globalPos());
    }

private:
    QFont titleFont() const {
        QFont font = this->font();
        font.setPixelSize(11); // 10.5 rounded: pixel sizes are whole
        font.setWeight(look_.selected ? QFont::DemiBold : QFont::Normal);
        return font;
    }
    QFont countFont() const {
        QFont font = this->font();
        font.setPixelSize(9);
        font.setWeight(look_.selected ? QFont::Bold : QFont::Normal);
        return font;
    }
    QString countText() const { return QStringLiteral("(%1)").arg(look_.count.value_or(0)); }

    // At blend 0 this is the colour kept by setLook, at 1 the look's own fill with its opacity
    // applied.
    QColor shownFill() const {
        return mixColors(fromFill_, faded(look_.fill, look_.fillOpacity), blend_.value());
    }
    QColor shownInk() const { return mixColors(fromInk_, look_.ink, blend_.value()); }

    ChipLook look_;
    QColor fromFill_;
    QColor fromInk_;
    // Starts at 1, so a chip that has not yet animated draws its own colours and not the unset
    // starting ones. Each step of the motion asks for a repaint.
    MotionValue blend_{this, [this](double) { update(); }, 1.0};
};

// The cast is unchecked, so it may be used only on buttons created as TagChip, as the All Tags,
// New Tag and tag chips are.
TagChip* asChip(QToolButton* button) {
    return static_cast<TagChip*>(button);
}

} // namespace

// The plain widget handed to the scroll base is fetched back as content_ and carries the row of
// chips. The row actions, the tags object and the model behind them are used by reference in the
// handlers and must outlive the bar.
TagBar::TagBar(HistoryRowActions& rows, PopoverTags& tags, std::function<QColor()> accent,
               QWidget* parent)
    : SidewaysScroll(new QWidget, parent), rows_(rows), tags_(tags), accent_(std::move(accent)),
      content_(widget()), row_(new QHBoxLayout(content_)), allChip_(new TagChip(content_)),
      newTagChip_(new TagChip(content_)) {
    row_->setContentsMargins(10, 3, 10, 3);
    row_->setSpacing(5);

    PopoverModel& model = rows_.model();
    allChip_->setToolTip(QStringLiteral("View all tagged items"));
    connect(allChip_, &QToolButton::clicked, this,
            [&model] { model.update([](PopoverState& s) { s.selectedTagID.reset(); }); });
    newTagChip_->setToolTip(QStringLiteral("Create a new tag"));
    connect(newTagChip_, &QToolButton::clicked, this, [this] { tags_.promptNewTag(); });
    row_->addWidget(allChip_);
    row_->addWidget(newTagChip_);
    // Takes up the spare width, so a short row of chips stays at the left.
    row_->addStretch(1);

    // The choice comes from the model, the tags from the folders and the counts from the items,
    // hence three connections.
    modelChanged_ = model.changed.connect([this] { refresh(); });
    foldersChanged_ = rows_.store().folders.changed.connect([this](const auto&) { refresh(); });
    itemsChanged_ = rows_.store().items.changed.connect([this](const auto&) { refresh(); });
    refresh();
}

// Gives the chips in the order they stand in the row.
std::vector<QToolButton*> TagBar::chips() const {
    std::vector<QToolButton*> out{allChip_};
    for (const TagSlot& slot : tagChips_)
        out.push_back(slot.chip);
    out.push_back(newTagChip_);
    return out;
}

// Replaces the tag chips and leaves All Tags and New Tag in place. The new chips have no look yet,
// so refresh must go on to set one.
void TagBar::rebuildTagChips(const std::vector<CustomTag>& tags) {
    for (const TagSlot& slot : tagChips_) {
        row_->removeWidget(slot.chip);
        // The old chip lives on until control is back in the event loop, so it is hidden now and
        // does not show among the new ones.
        slot.chip->hide();
        // Later: the chip's own menu or drop may be what changed the tags.
        slot.chip->deleteLater();
    }
    tagChips_.clear();
    PopoverModel& model = rows_.model();
    int position = 1; // after All Tags
    for (const CustomTag& tag : tags) {
        auto* chip = new TagChip(content_);
        const QString name = QString::fromStdString(tag.name);
        chip->setToolTip(QStringLiteral("Filter by tag: ") + name);
        chip->setAcceptDrops(true);
        // The id is copied, because the tag list passed in may be replaced long before a drop
        // happens.
        chip->onDrop = [this, id = tag.id] {
            if (!tags_.dropOnTag(id))
                return false;
            // The row stays in our own window: nothing was pasted out.
            rows_.noteDropInsideOwnWindow();
            return true;
        };
        chip->menu = [this, tag] { return tags_.tagChipMenu(tag); };
        // A second click on the chosen tag clears the choice, which selects All Tags again. The
        // test is made against the state at the time of the click.
        connect(chip, &QToolButton::clicked, this, [&model, id = tag.id] {
            model.update([&id](PopoverState& s) {
                s.selectedTagID = s.selectedTagID == id ? std::nullopt : std::optional<Uuid>(id);
            });
        });
        // Counting up from 1 keeps the tags in list order between All Tags and New Tag.
        row_->insertWidget(position++, chip);
        tagChips_.push_back(TagSlot{tag.id, tag.name, chip});
    }
}

// A chosen id with no chip, such as that of a tag just removed, falls back to All Tags.
QToolButton* TagBar::chosenChip() const {
    const std::optional<Uuid> chosen = rows_.model().state().selectedTagID;
    if (!chosen)
        return allChip_;
    for (const TagSlot& slot : tagChips_)
        if (slot.id == *chosen)
            return slot.chip;
    return allChip_;
}

// A tag chosen from the Tags tab's menu or just made with New Tag, or a chip half past the edge
// that was clicked, comes whole into view; the row is not moved while the choice stays.
void TagBar::revealChosenChip() {
    const std::optional<Uuid> chosen = rows_.model().state().selectedTagID;
    QToolButton* chip = chosenChip();
    // The chip is compared as well as the id: after a rebuild the same tag has a new chip, which
    // has to be brought into view again.
    if (chosen == revealed_ && chip == revealedChip_)
        return;
    revealed_ = chosen;
    revealedChip_ = chip;
    keepInView(chip);
}

void TagBar::refresh() {
    HistoryStore& store = rows_.store();
    const std::vector<CustomTag>& tags = store.folders.get();
    // Compares length, order, ids and names, so a reordered list also leads to a rebuild, while a
    // change of counts keeps the chips and any menu open on them.
    const bool sameTags = std::equal(tags.begin(), tags.end(), tagChips_.begin(), tagChips_.end(),
                                     [](const CustomTag& tag, const TagSlot& slot) {
                                         return tag.id == slot.id && tag.name == slot.name;
                                     });
    // Must come before the looks are set, because the loop below goes over tagChips_.
    if (!sameTags)
        rebuildTagChips(tags);

    const std::optional<Uuid> selected = rows_.model().state().selectedTagID;
    const QColor accent = accent_ ? accent_() : palette().color(QPalette::Highlight);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor primary = faded(palette().color(QPalette::WindowText), 0.85);

    const bool allSelected = !selected;
    // All Tags counts the tags category with no single tag given, whereas each tag's chip below
    // counts all categories for its own id.
    ChipLook all;
    all.title = QStringLiteral("All Tags");
    all.count = store.count(std::nullopt, ItemCategory::tags, std::nullopt);
    all.selected = allSelected;
    all.fill = allSelected ? accent : secondary;
    all.fillOpacity = allSelected ? 0.2 : 0.08;
    all.ink = allSelected ? accent : secondary;
    asChip(allChip_)->setLook(all);

    for (const TagSlot& slot : tagChips_) {
        const bool on = selected == slot.id;
        ChipLook look;
        // A very long name is cut short on its chip; the help text keeps it whole.
        look.title =
            fontMetrics().elidedText(QString::fromStdString(slot.name), Qt::ElideRight, 140);
        look.count = store.count(std::nullopt, ItemCategory::all, slot.id);
        look.selected = on;
        look.fill = on ? accent : secondary;
        look.fillOpacity = on ? 0.2 : 0.08;
        look.ink = on ? accent : primary;
        look.dot = faded(accent, on ? 1.0 : 0.6);
        asChip(slot.chip)->setLook(look);
    }

    ChipLook newTag;
    newTag.title = QStringLiteral("New Tag");
    newTag.fill = secondary;
    newTag.fillOpacity = 0.06;
    newTag.ink = secondary;
    // The plus is made again only when its colour changes. A fresh icon at each refresh would have
    // a new cache key, and the chip would take its look as changed every time.
    if (secondary != newTagInk_) {
        newTagInk_ = secondary;
        newTagSymbol_ = SymbolIcons::icon(QStringLiteral("plus"), secondary, symbolSize);
    }
    newTag.symbol = newTagSymbol_;
    newTag.padding = 7;
    newTag.spacing = 3;
    asChip(newTagChip_)->setLook(newTag);
    // Comes last, once the chips exist and their looks have settled their widths.
    revealChosenChip();
}

} // namespace tandle
