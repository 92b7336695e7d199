/*
 * Two rows of chips that mirror the panel model. A click only calls the model; the chips change
 * when sync() reads the model's state back, so that state stays the one source of what is chosen.
 * The category row builds its fixed chips once and restyles them at each sync. The tag row deletes
 * and builds its chips anew, and therefore first checks whether what it shows is still current.
 */
#include "tandle/spotlight/SpotlightFilterBar.h"

#include "core/model/ItemCategory.h"
#include "core/store/HistoryStore.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/spotlight/SpotlightChip.h"
#include "tandle/spotlight/SpotlightHUDModel.h"

#include <QHBoxLayout>

namespace tandle {

namespace {

struct CategoryLook {
    ItemCategory category;
    const char* symbol;
};
// The order here is the order on screen, and sync() pairs entry i with chip i, so the constructor
// must add exactly one chip per entry.
constexpr CategoryLook categoryLooks[] = {
    {ItemCategory::all, "tray.full.fill"}, {ItemCategory::favorites, "star.fill"},
    {ItemCategory::images, "photo"},       {ItemCategory::files, "doc.fill"},
    {ItemCategory::tags, "tag.fill"},
};

// The length is passed along because a string_view need not end in a null character. The result is
// both the chip's title and its object name.
QString categoryTitle(ItemCategory category) {
    const std::string_view raw = rawValue(category);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

// None for a figure not known yet (a large history counted apart).
QString countText(std::optional<std::int64_t> count) {
    // Zero is a known figure and reads "(0)"; only a missing one gives an empty text.
    return count ? QStringLiteral("(%1)").arg(*count) : QString();
}

} // namespace

SpotlightCategoryChips::SpotlightCategoryChips(SpotlightHUDModel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel) {
    setObjectName(QStringLiteral("categoryChips"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const CategoryLook& look : categoryLooks) {
        // Starts with an empty look; the sync() that ends the constructor fills in symbol, title
        // and colours.
        auto* chip = new SpotlightChip({}, this);
        chip->setObjectName(categoryTitle(look.category));
        connect(chip, &QAbstractButton::clicked, this,
                [this, category = look.category] { panel_.selectCategory(category); });
        row->addWidget(chip);
        chips_.push_back(chip);
    }
    row->addStretch(1);
    sync();
}

// The palette is fetched at each call, so a changed theme reaches the chips without rebuilding
// them. The table's categories differ from each other, so at most one chip is chosen.
void SpotlightCategoryChips::sync() {
    const ThemePalette palette = ThemePalette::forSetting(panel_.appTheme(), this->palette());
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        SpotlightChip::Look look;
        look.symbol = QString::fromLatin1(categoryLooks[i].symbol);
        look.title = categoryTitle(categoryLooks[i].category);
        look.chosen = panel_.state().selectedCategory == categoryLooks[i].category;
        look.accent = palette.accent();
        look.primary = palette.primary();
        look.textColor = palette.secondary();
        chips_[i]->setLook(std::move(look));
    }
}

SpotlightTagRow::SpotlightTagRow(SpotlightHUDModel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel), row_(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("tagChips"));
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(6);
    // As tall as its chips before the first one is built, so its scroll area keeps the room.
    SpotlightChip::Look probe;
    // These sizes repeat those of the looks made in sync() and must change with them, or the
    // reserved height no longer fits the chips.
    probe.title = QStringLiteral("All Tags");
    probe.titlePixels = 11.5;
    probe.verticalInset = 3.5;
    setMinimumHeight(SpotlightChip(probe).sizeHint().height());
}

// Under another category the row is left as it is, so no counts are asked for; built_ and the
// remembered values then decide at the next sync under Tags.
void SpotlightTagRow::sync() {
    const auto& s = panel_.state();
    if (s.selectedCategory != ItemCategory::tags)
        return;
    // Compares only the chosen tag and the theme. New, renamed or removed tags and changed counts
    // are not noticed here; they need invalidate() first.
    if (built_ && builtTag_ == s.selectedTagID && builtTheme_ == panel_.appTheme())
        return;
    built_ = true;
    builtTag_ = s.selectedTagID;
    builtTheme_ = panel_.appTheme();
    for (SpotlightChip* chip : chips_)
        delete chip;
    chips_.clear();
    // A deleted chip drops out of the layout by itself. What is left to take is the stretch from
    // the last build, which would otherwise pile up in front of the new chips.
    while (QLayoutItem* item = row_->takeAt(0))
        delete item;

    const ThemePalette palette = ThemePalette::forSetting(builtTheme_, this->palette());
    // Holds what all chips of the row share; the tag chips add their dot and a stronger text
    // colour afterwards. It refers to the local palette, so it must not outlive this call.
    auto look = [&](QString title, std::optional<std::int64_t> count, bool chosen) {
        SpotlightChip::Look l;
        l.title = std::move(title);
        l.detail = countText(count);
        l.titlePixels = 11.5;
        l.verticalInset = 3.5;
        l.chosen = chosen;
        l.accent = palette.accent();
        l.primary = palette.primary();
        l.textColor = palette.secondary();
        return l;
    };
    // Without a tag id the count covers the tagged items as a whole, and the chip is chosen
    // exactly when no single tag is.
    auto* all = new SpotlightChip(
        look(QStringLiteral("All Tags"), panel_.tagCount(std::nullopt), !s.selectedTagID), this);
    all->setObjectName(QStringLiteral("allTags"));
    all->setToolTip(QStringLiteral("View all tagged items"));
    connect(all, &QAbstractButton::clicked, this, [this] { panel_.clearTagFilter(); });
    row_->addWidget(all);
    chips_.push_back(all);
    for (const CustomTag& tag : panel_.store().folders.get()) {
        const QString name = QString::fromStdString(tag.name);
        SpotlightChip::Look l = look(name, panel_.tagCount(tag.id), s.selectedTagID == tag.id);
        l.dotOpacity = 0.6;
        QColor text = palette.primary();
        text.setAlphaF(0.85f);
        l.textColor = text;
        auto* chip = new SpotlightChip(std::move(l), this);
        chip->setToolTip(QStringLiteral("Filter by tag: ") + name);
        // The id is copied into the handler, which runs long after the loop's reference to the tag
        // has ended.
        connect(chip, &QAbstractButton::clicked, this,
                [this, id = tag.id] { panel_.toggleTagFilter(id); });
        row_->addWidget(chip);
        chips_.push_back(chip);
    }
    // Takes up the spare width, so the chips keep their own size at the leading edge.
    row_->addStretch(1);
}

} // namespace tandle
