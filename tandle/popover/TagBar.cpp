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
      content_(new QWidget(this)), row_(new QHBoxLayout(content_)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFixedHeight(26);
    row_->setContentsMargins(10, 3, 10, 3);
    row_->setSpacing(5);
    setWidget(content_);
    modelChanged_ = rows_.model().changed.connect([this] { refresh(); });
    foldersChanged_ = rows_.store().folders.changed.connect([this](const auto&) { refresh(); });
    itemsChanged_ = rows_.store().items.changed.connect([this](const auto&) { refresh(); });
    refresh();
}

std::vector<QToolButton*> TagBar::chips() const {
    std::vector<QToolButton*> out;
    for (int i = 0; i < row_->count(); ++i)
        if (auto* chip = qobject_cast<QToolButton*>(row_->itemAt(i)->widget()))
            out.push_back(chip);
    return out;
}

void TagBar::refresh() {
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    HistoryStore& store = rows_.store();
    PopoverModel& model = rows_.model();
    const std::optional<Uuid> selected = model.state().selectedTagID;
    const QColor accent = accent_ ? accent_() : palette().color(QPalette::Highlight);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    QColor primary = palette().color(QPalette::WindowText);
    primary.setAlphaF(0.85);

    auto* all = new TagChip(content_);
    const bool allSelected = !selected;
    all->setText(QStringLiteral("All Tags (%1)")
                     .arg(store.count(std::nullopt, ItemCategory::tags, std::nullopt)));
    all->setToolTip(QStringLiteral("View all tagged items"));
    all->setStyleSheet(chipStyle(allSelected ? accent : secondary, allSelected ? 0.2 : 0.08,
                                 allSelected ? accent : secondary, allSelected));
    connect(all, &QToolButton::clicked, this,
            [&model] { model.update([](PopoverState& s) { s.selectedTagID.reset(); }); });
    row_->addWidget(all);

    for (const CustomTag& tag : store.folders.get()) {
        auto* chip = new TagChip(content_);
        const bool on = selected == tag.id;
        const std::int64_t count = store.count(std::nullopt, ItemCategory::all, tag.id);
        const QString name = QString::fromStdString(tag.name);
        // A very long name is cut short on its chip; the help text keeps it whole.
        chip->setText(QStringLiteral("%1 (%2)")
                          .arg(fontMetrics().elidedText(name, Qt::ElideRight, 140))
                          .arg(count));
        QColor dot = accent;
        dot.setAlphaF(on ? 1.0 : 0.6);
        chip->setIcon(SymbolIcons::icon(QStringLiteral("circle.fill"), dot, 5));
        chip->setIconSize(QSize(5, 5));
        chip->setToolTip(QStringLiteral("Filter by tag: ") + name);
        chip->setStyleSheet(
            chipStyle(on ? accent : secondary, on ? 0.2 : 0.08, on ? accent : primary, on));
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
        row_->addWidget(chip);
    }

    auto* add = new TagChip(content_);
    add->setText(QStringLiteral("New Tag"));
    add->setIcon(SymbolIcons::icon(QStringLiteral("plus"), secondary, 8));
    add->setToolTip(QStringLiteral("Create a new tag"));
    add->setStyleSheet(chipStyle(secondary, 0.06, secondary, false));
    connect(add, &QToolButton::clicked, this, [this] { tags_.promptNewTag(); });
    row_->addWidget(add);
    row_->addStretch(1);
}

} // namespace tandle
