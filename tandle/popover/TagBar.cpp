#include "tandle/popover/TagBar.h"

#include "core/store/HistoryStore.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverLayoutRules.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/PopoverTags.h"
#include "tandle/shell/SymbolIcons.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

#include <algorithm>

namespace tandle {

namespace {

// A capsule chip; a tag's chip takes dropped popover rows and has its own menu.
class TagChip final : public QToolButton {
public:
    std::function<bool()> onDrop;
    std::function<MenuEntries()> menu;

    explicit TagChip(QWidget* parent) : QToolButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        const QMimeData* data = event->mimeData();
        if (onDrop && data &&
            (data->hasText() || data->hasUrls() || data->hasFormat(QStringLiteral("image/png"))))
            event->acceptProposedAction();
        else
            event->ignore();
    }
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
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->popup(event->globalPos());
    }
};

QString chipStyle(const QColor& fill, double fillOpacity, const QColor& ink, bool selected) {
    return QStringLiteral("QToolButton { border: none; border-radius: 9px; padding: 3px 7px; "
                          "font-size: 10px; font-weight: %1; color: %2; background: %3; }")
        .arg(selected ? 600 : 400)
        .arg(ink.name(QColor::HexArgb), cssRgba(fill, fillOpacity));
}

} // namespace

TagBar::TagBar(HistoryRowActions& rows, PopoverTags& tags, std::function<QColor()> accent,
               QWidget* parent)
    : QScrollArea(parent), rows_(rows), tags_(tags), accent_(std::move(accent)),
      content_(new QWidget(this)), row_(new QHBoxLayout(content_)), allChip_(new TagChip(content_)),
      newTagChip_(new TagChip(content_)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFixedHeight(26);
    row_->setContentsMargins(10, 3, 10, 3);
    row_->setSpacing(5);
    setWidget(content_);

    PopoverModel& model = rows_.model();
    allChip_->setToolTip(QStringLiteral("View all tagged items"));
    connect(allChip_, &QToolButton::clicked, this,
            [&model] { model.update([](PopoverState& s) { s.selectedTagID.reset(); }); });
    newTagChip_->setText(QStringLiteral("New Tag"));
    newTagChip_->setToolTip(QStringLiteral("Create a new tag"));
    connect(newTagChip_, &QToolButton::clicked, this, [this] { tags_.promptNewTag(); });
    row_->addWidget(allChip_);
    row_->addWidget(newTagChip_);
    row_->addStretch(1);

    modelChanged_ = model.changed.connect([this] { refresh(); });
    foldersChanged_ = rows_.store().folders.changed.connect([this](const auto&) { refresh(); });
    itemsChanged_ = rows_.store().items.changed.connect([this](const auto&) { refresh(); });
    refresh();
}

std::vector<QToolButton*> TagBar::chips() const {
    std::vector<QToolButton*> out{allChip_};
    for (const TagSlot& slot : tagChips_)
        out.push_back(slot.chip);
    out.push_back(newTagChip_);
    return out;
}

void TagBar::rebuildTagChips(const std::vector<CustomTag>& tags) {
    for (const TagSlot& slot : tagChips_) {
        row_->removeWidget(slot.chip);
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
        chip->setIconSize(QSize(5, 5));
        chip->setAcceptDrops(true);
        chip->onDrop = [this, id = tag.id] {
            if (!tags_.dropOnTag(id))
                return false;
            // The row stays in our own window: nothing was pasted out.
            rows_.noteDropInsideOwnWindow();
            return true;
        };
        chip->menu = [this, tag] { return tags_.tagChipMenu(tag); };
        connect(chip, &QToolButton::clicked, this, [&model, id = tag.id] {
            model.update([&id](PopoverState& s) {
                s.selectedTagID = s.selectedTagID == id ? std::nullopt : std::optional<Uuid>(id);
            });
        });
        row_->insertWidget(position++, chip);
        tagChips_.push_back(TagSlot{tag.id, tag.name, chip});
    }
}

void TagBar::refresh() {
    HistoryStore& store = rows_.store();
    const std::vector<CustomTag>& tags = store.folders.get();
    const bool sameTags = std::equal(tags.begin(), tags.end(), tagChips_.begin(), tagChips_.end(),
                                     [](const CustomTag& tag, const TagSlot& slot) {
                                         return tag.id == slot.id && tag.name == slot.name;
                                     });
    if (!sameTags)
        rebuildTagChips(tags);

    const std::optional<Uuid> selected = rows_.model().state().selectedTagID;
    const QColor accent = accent_ ? accent_() : palette().color(QPalette::Highlight);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    QColor primary = palette().color(QPalette::WindowText);
    primary.setAlphaF(0.85);
    auto restyle = [](QToolButton* chip, const QString& text, const QString& style, bool on) {
        // Set only on a change: each assignment makes the chip lay out and repaint again.
        if (chip->text() != text)
            chip->setText(text);
        if (chip->styleSheet() != style)
            chip->setStyleSheet(style);
        chip->setProperty("selected", on);
    };

    const bool allSelected = !selected;
    restyle(allChip_,
            QStringLiteral("All Tags (%1)")
                .arg(store.count(std::nullopt, ItemCategory::tags, std::nullopt)),
            chipStyle(allSelected ? accent : secondary, allSelected ? 0.2 : 0.08,
                      allSelected ? accent : secondary, allSelected),
            allSelected);

    for (const TagSlot& slot : tagChips_) {
        const bool on = selected == slot.id;
        const std::int64_t count = store.count(std::nullopt, ItemCategory::all, slot.id);
        // A very long name is cut short on its chip; the help text keeps it whole.
        const QString name =
            fontMetrics().elidedText(QString::fromStdString(slot.name), Qt::ElideRight, 140);
        QColor dot = accent;
        dot.setAlphaF(on ? 1.0 : 0.6);
        slot.chip->setIcon(SymbolIcons::icon(QStringLiteral("circle.fill"), dot, 5));
        restyle(slot.chip, QStringLiteral("%1 (%2)").arg(name).arg(count),
                chipStyle(on ? accent : secondary, on ? 0.2 : 0.08, on ? accent : primary, on), on);
    }

    newTagChip_->setIcon(SymbolIcons::icon(QStringLiteral("plus"), secondary, 8));
    restyle(newTagChip_, newTagChip_->text(), chipStyle(secondary, 0.06, secondary, false), false);
}

} // namespace tandle
