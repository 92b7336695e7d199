/*
 * Builds the optional widgets at the end of a dock row: a missing-file badge, a line of action
 * chips and a tag chip. The entry point at the bottom runs one helper for each, and a helper with
 * nothing to show leaves the column untouched. Buttons share one capsule builder and call back
 * into the model, which must outlive them. Nothing here refreshes itself: the widgets show the
 * item, theme and tags as they were at the call, so a later change shows only after the row is
 * built again.
 */
#include "tandle/dock/SidePanelRowAccessories.h"

#include "core/store/HistoryStore.h"
#include "core/text/ItemDetection.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tandle {

namespace {

// Writes a colour for a style sheet, multiplying its own alpha by `opacity`: the opaque orange at
// 0.08 becomes rgba(255,149,0,0.08), while a tint that is already translucent gets fainter still.
QString sheetColor(const QColor& color, double opacity = 1.0) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF() * opacity);
}

const QColor orange(255, 149, 0);

// `fill` and `border` are opacities of `tint`, which also colours the text and icon at full
// strength. A `border` of 0 writes "none", so no outline is drawn at all. The chip belongs to
// `parent`; callers add it to a layout and connect its click.
QToolButton* capsule(QWidget* parent, const QString& name, const QString& text,
                     const QString& symbol, const QColor& tint, double fill, double border) {
    auto* chip = new QToolButton(parent);
    chip->setObjectName(name);
    chip->setText(controlText(text));
    chip->setProperty("symbol", symbol);
    chip->setIcon(SymbolIcons::icon(symbol, tint, 9));
    chip->setIconSize(QSize(9, 9));
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral("QToolButton{border-radius:8px;padding:1px 5px;"
                                       "font-size:9.5px;font-weight:500;background:%1;color:%2;"
                                       "border:%3;}")
                            .arg(sheetColor(tint, fill), sheetColor(tint),
                                 border > 0
                                     ? QStringLiteral("1px solid ") + sheetColor(tint, border)
                                     : QStringLiteral("none")));
    return chip;
}

void addMissingBadge(QBoxLayout& column, const ClipboardItem& item, SidePanelModel& model,
                     const ThemePalette& palette) {
    auto* badge = new QWidget;
    badge->setObjectName(QStringLiteral("missingBadge"));
    // Lets a plain widget paint the background and border its style sheet gives it.
    badge->setAttribute(Qt::WA_StyledBackground);
    // The selector names the badge, so the frame is not repeated on the labels and the button
    // inside it.
    badge->setStyleSheet(
        QStringLiteral("#missingBadge{background:%1;border:1px solid %2;border-radius:5px;}")
            .arg(sheetColor(orange, 0.08), sheetColor(orange, 0.35)));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(5);
    auto* warning = new QLabel(badge);
    warning->setPixmap(
        SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 10, orange));
    row->addWidget(warning);
    auto* text = new QLabel(QStringLiteral("Missing file"), badge);
    text->setStyleSheet(QStringLiteral("font-size:10px;font-weight:500;color:%1;background:none;"
                                       "border:none;")
                            .arg(sheetColor(palette.secondary())));
    row->addWidget(text);
    row->addStretch(1);
    auto* dismiss = capsule(badge, QStringLiteral("dismissMissing"), QStringLiteral("Dismiss"),
                            QStringLiteral("xmark"), orange, 0.18, 0);
    dismiss->setToolTip(QStringLiteral("Remove this missing file entry from history"));
    // For good, without asking: the entry points at nothing any more.
    QObject::connect(dismiss, &QToolButton::clicked, dismiss,
                     [&model, item] { model.deleteItem(item); });
    row->addWidget(dismiss);
    column.addWidget(badge);
}

// Adds nothing unless the item is an image or its content suggests an action, so plain rows get no
// empty line. An image with three suggestions shows three chips: Annotate and the first two.
void addActionLine(QBoxLayout& column, const ClipboardItem& item, SidePanelModel& model) {
    const std::vector<DirectAction> actions = directActions(item);
    const bool annotate = item.kind == ItemKind::image;
    if (actions.empty() && !annotate)
        return;
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("actionLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // A fixed palette, unlike the badge and the tag chip, which follow the chosen theme.
    const QColor accent = ThemePalette::forSetting(QStringLiteral("systemClassic")).accent();
    if (annotate) {
        auto* chip = capsule(line, QStringLiteral("annotateChip"), QStringLiteral("Annotate…"),
                             QStringLiteral("pencil.tip.crop.circle"), accent, 0.14, 0.3);
        chip->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Annotate Screenshot (⌘E)")));
        QObject::connect(chip, &QToolButton::clicked, chip,
                         [&model, item] { model.annotate(item); });
        row->addWidget(chip);
    }
    // A third suggestion and later ones are only in the row menu.
    for (std::size_t i = 0; i < actions.size() && i < 2; ++i) {
        // Copied because the click handler runs long after `actions` is gone.
        const DirectAction action = actions[i];
        const std::string_view symbol = systemImageName(action);
        // The symbol is a string view, which need not end in a null, so its size is passed along.
        auto* chip = capsule(
            line, QStringLiteral("actionChip"),
            KeyGlyphs::linuxText(QString::fromStdString(title(action))) + QStringLiteral(" ↗"),
            QString::fromUtf8(symbol.data(), qsizetype(symbol.size())), accent, 0.12, 0);
        QObject::connect(chip, &QToolButton::clicked, chip,
                         [&model, action] { model.performAction(action); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    column.addWidget(line);
}

// An item without a tag, or whose tag is no longer among the store's folders, gets no chip.
void addTagChip(QBoxLayout& column, const ClipboardItem& item, SidePanelModel& model,
                const ThemePalette& palette) {
    if (!item.folderID)
        return;
    for (const CustomTag& tag : model.store().folders.get()) {
        if (tag.id != *item.folderID)
            continue;
        auto* chip = new QLabel(QStringLiteral("● ") + QString::fromStdString(tag.name));
        chip->setObjectName(QStringLiteral("tagChip"));
        // Not a button: a click on it is a click on the row.
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        chip->setStyleSheet(
            QStringLiteral("font-size:9px;font-weight:500;padding:1px 5px;"
                           "border-radius:7px;background:%1;color:%2;")
                .arg(sheetColor(palette.accent(), 0.12), sheetColor(palette.accent())));
        // Left alignment keeps the chip as wide as its text; otherwise it would stretch across the
        // column.
        column.addWidget(chip, 0, Qt::AlignLeft);
        return;
    }
}

} // namespace

void addSidePanelRowAccessories(QBoxLayout& column, const ClipboardItem& item,
                                SidePanelModel& model) {
    const ThemePalette palette = ThemePalette::forSetting(model.appTheme());
    // Text items skip the disk check, which is made only for the other kinds.
    if (item.kind != ItemKind::text && model.isMissingOnDisk(item))
        addMissingBadge(column, item, model, palette);
    addActionLine(column, item, model);
    addTagChip(column, item, model, palette);
}

} // namespace tandle
