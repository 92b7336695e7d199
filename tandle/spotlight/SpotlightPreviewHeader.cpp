/*
 * Builds the header's widgets once and refreshes them from the highlighted item on every sync that
 * has one. The constructor calls buildHeader first, because syncHeader and sync use the member
 * pointers it fills. The click handlers hold no item of their own: they read item_ when clicked,
 * and sync empties it when nothing is highlighted, hence their checks. Copying goes through the
 * model, whose copiedItemID decides between the checkmark and the copy symbol until a delayed call
 * clears it.
 */
#include "tandle/spotlight/SpotlightPreviewPane.h"

#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/ControlText.h"
#include "tandle/presentation/MenuEntry.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"
#include "tandle/system/RelativeTimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

// The preview pane's header (source, time, copy with its checkmark, favourite, "More actions")
// and the missing-file strip under it.
namespace tandle {

namespace {

using namespace spotlight_preview_style;

// How long after a copy the model is told to clear its copied mark.
constexpr double copiedCheckSeconds = 1.2;

// Taking no focus keeps the keyboard where it is, for example in the inline editor, when a button
// is clicked.
QToolButton* headerButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 24);
    return button;
}

} // namespace

void SpotlightPreviewPane::buildHeader(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 2);
    icon_ = new QLabel(this);
    icon_->setFixedSize(22, 22);
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    name_ = new QLabel(this);
    // A source name that happens to contain markup is shown as written, since a label would
    // otherwise guess the format.
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(sized(font(), 13, QFont::DemiBold));
    time_ = new QLabel(this);
    time_->setFont(sized(font(), 11, QFont::Normal));
    texts->addWidget(name_);
    texts->addWidget(time_);
    row->addLayout(texts);
    row->addStretch(1);
    copy_ = headerButton(this);
    copy_->setObjectName(QStringLiteral("previewCopyButton"));
    copy_->setToolTip(QStringLiteral("Copy to clipboard"));
    connect(copy_, &QToolButton::clicked, this, [this] { copyShown(); });
    favorite_ = headerButton(this);
    favorite_->setObjectName(QStringLiteral("previewFavoriteButton"));
    connect(favorite_, &QToolButton::clicked, this, [this] {
        if (item_)
            model_.toggleFavorite(*item_);
    });
    more_ = headerButton(this);
    more_->setObjectName(QStringLiteral("previewMoreButton"));
    more_->setToolTip(QStringLiteral("More actions"));
    // The menu opens on the press itself, so its entries are filled in from aboutToShow and not
    // from a click handler.
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(more_);
    // Built afresh each time, so tags and kind are current.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        if (!item_)
            return;
        // addAction takes no ownership: the actions keep the parent buildMenu gave them, and that
        // parent has to live as long as this menu can show them.
        QMenu* built = buildMenu(model_.moreActionsMenu(*item_), menu);
        for (QAction* action : built->actions())
            menu->addAction(action);
    });
    // setMenu does not take ownership either; the menu goes away with more_ because it was created
    // as its child.
    more_->setMenu(menu);
    for (QToolButton* button : {copy_, favorite_, more_})
        row->addWidget(button);
    column->addLayout(row);

    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(rgba(palette().color(QPalette::WindowText), 0.1)));
    column->addWidget(line);

    missing_ = new QWidget(this);
    missing_->setObjectName(QStringLiteral("missingFileStrip"));
    missing_->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the border and background on the strip itself; a bare rule would
    // also reach the labels inside it.
    missing_->setStyleSheet(
        QStringLiteral("#missingFileStrip { background: rgba(255,149,0,0.08); border: 1px solid "
                       "rgba(255,149,0,0.35); border-radius: 6px; }"));
    auto* strip = new QHBoxLayout(missing_);
    strip->setContentsMargins(8, 5, 8, 5);
    strip->setSpacing(6);
    auto* warning = new QLabel(missing_);
    // Drawn for the screen's pixel ratio at build time; syncHeader does not draw it again.
    warning->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                           QColor(255, 149, 0), devicePixelRatioF()));
    auto* text = new QLabel(QStringLiteral("File was deleted or missing"), missing_);
    text->setFont(sized(font(), 11, QFont::Medium));
    dismissMissing_ = new QPushButton(controlText(QStringLiteral("Dismiss")), missing_);
    dismissMissing_->setFlat(true);
    dismissMissing_->setFocusPolicy(Qt::NoFocus);
    dismissMissing_->setToolTip(QStringLiteral("Remove this missing file entry from history"));
    dismissMissing_->setIcon(SymbolIcons::icon(QStringLiteral("xmark"), QColor(255, 149, 0), 9));
    dismissMissing_->setFont(sized(font(), 10.5, QFont::DemiBold));
    dismissMissing_->setStyleSheet(
        QStringLiteral("QPushButton { color: rgb(255,149,0); background: rgba(255,149,0,0.18); "
                       "border-radius: 4px; padding: 3px 7px; }"));
    // Straight to the store: the highlight and the picks are left alone.
    connect(dismissMissing_, &QPushButton::clicked, this, [this] {
        if (item_)
            model_.store().deleteItem(*item_);
    });
    strip->addWidget(warning);
    strip->addWidget(text);
    strip->addStretch(1);
    strip->addWidget(dismissMissing_);
    // Hidden until sync finds the item missing on disk; a hidden widget takes no room in the
    // column.
    missing_->hide();
    column->addWidget(missing_);
}

// Runs on each sync with an item, even when the content key is unchanged and the sections stay, so
// the star, the time and the checkmark do not depend on a rebuild.
void SpotlightPreviewPane::syncHeader(const ClipboardItem& item) {
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    // The icon source may be unset, and then counts as no icon. Without one the label is hidden,
    // so the name moves to the left edge.
    const QImage icon = sources_.icon ? sources_.icon(item) : QImage();
    icon_->setVisible(!icon.isNull());
    // Fits the icon inside 22 by 22 without stretching it: one of 64 by 32 becomes 22 by 11.
    if (!icon.isNull())
        icon_->setPixmap(
            QPixmap::fromImage(icon.scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    name_->setText(item.sourceAppName ? QString::fromStdString(*item.sourceAppName)
                                      : QStringLiteral("Clipboard"));
    const bool timestamps = model_.showTimestamps();
    time_->setVisible(timestamps);
    // The wording is relative to the moment of this call, so it ages until the next sync. The
    // clock comes from sources_.now when set, else from the system.
    if (timestamps)
        time_->setText(QString::fromStdString(
            relativeTimeText(item, sources_.now ? sources_.now() : SystemClock::shared().now())));
    // A style sheet polishes the label again: set only when its colour changed.
    const QString timeSheet = QStringLiteral("color: %1;").arg(theme.secondary().name());
    if (time_->styleSheet() != timeSheet)
        time_->setStyleSheet(timeSheet);
    // Compared by id, so the checkmark belongs to the copied item alone: highlighting another one
    // shows the plain copy symbol again.
    const bool copied = model_.state().copiedItemID == item.id;
    copy_->setIcon(copied ? SymbolIcons::icon(QStringLiteral("checkmark"), QColor(52, 199, 89), 13)
                          : SymbolIcons::icon(QStringLiteral("doc.on.doc"), theme.secondary(), 13));
    copy_->setProperty("showsCheckmark", copied);
    favorite_->setIcon(item.isFavorite
                           ? SymbolIcons::icon(QStringLiteral("star.fill"), theme.favorite(), 14)
                           : SymbolIcons::icon(QStringLiteral("star"), theme.secondary(), 14));
    favorite_->setToolTip(item.isFavorite ? QStringLiteral("Unfavorite")
                                          : QStringLiteral("Favorite"));
    more_->setIcon(SymbolIcons::icon(QStringLiteral("ellipsis"), theme.secondary(), 13));
}

void SpotlightPreviewPane::copyShown() {
    if (!item_)
        return;
    // Taken before the copy, so the delayed call names the item that was copied even if the
    // highlight has moved on by then.
    const Uuid id = item_->id;
    model_.copyFromPreview(*item_);
    // The pane may be destroyed before the delay ends. The lambda holds its own copy of alive_,
    // whose flag the destructor sets to false, and must test it before it touches model_ through
    // `this`.
    executor_.postMainAfter(copiedCheckSeconds, [this, alive = alive_, id] {
        if (*alive)
            model_.clearCopied(id);
    });
}

} // namespace tandle
