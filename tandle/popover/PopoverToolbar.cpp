/*
 * Lays out a row of buttons and keeps it in step with the popover's model. Clicks on select and
 * delete only call the model; its changed signal then leads to refresh, which reads the state back
 * and sets texts, icons and visibility from it. A snapshot of the last look lets refresh return
 * early when nothing it draws has changed. The two menus are filled as they open, not at refresh.
 */
#include "tandle/popover/PopoverToolbar.h"

#include "core/store/HistoryStore.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/StackHelpPopover.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace tandle {

namespace {

// A borderless menu button without its indicator, filled as it opens.
QToolButton* menuButton(const QString& symbol, const QString& help,
                        std::function<MenuEntries()> entries, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    button->setIcon(
        SymbolIcons::icon(symbol, parent->palette().color(QPalette::PlaceholderText), 13));
    button->setFixedSize(22, 18);
    button->setToolTip(help);
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    // The entries are asked for at each opening, so they match the state of that moment. Without
    // the clear, every opening would add a second set below the first.
    QObject::connect(menu, &QMenu::aboutToShow, button, [menu, entries = std::move(entries)] {
        menu->clear();
        if (entries)
            fillMenu(*menu, entries());
    });
    return button;
}

} // namespace

MenuEntries settingsMenu(const ToolbarServices& services) {
    return {MenuEntry::item(QStringLiteral("Settings…"), QStringLiteral("gearshape"),
                            services.openSettings, KeyChord::of(Qt::Key_Comma, KeyChord::command)),
            MenuEntry::divider(),
            MenuEntry::item(QStringLiteral("Quit Tandle"), QStringLiteral("power"), services.quit,
                            KeyChord::of(Qt::Key_Q, KeyChord::command))};
}

// Members are set up in the order the header declares them, and this list relies on it: services_
// must take over the parameter before tag_ reads the menu function from it, and select_ must exist
// before stackHelp_ is given it.
PopoverToolbar::PopoverToolbar(ToolbarServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), select_(new QToolButton(this)),
      tag_(menuButton(QStringLiteral("tag"), QStringLiteral("Tag selected items"),
                      services_.tagSelectedItemsMenu, this)),
      delete_(new QToolButton(this)), pickDivider_(new QFrame(this)),
      settings_(menuButton(
          QStringLiteral("gearshape"), QStringLiteral("Settings & Options"),
          [this] { return settingsMenu(services_); }, this)),
      stackHelp_(new StackHelpPopover(services_.rows.model(), select_)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    select_->setAutoRaise(true);
    select_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(select_, &QToolButton::clicked, this,
            [this] { services_.rows.model().togglePicking(); });
    row->addWidget(select_);
    // The stretch keeps select at the left edge and pushes everything added after it to the right.
    row->addStretch(1);

    delete_->setAutoRaise(true);
    delete_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    delete_->setProperty("destructive", true);
    delete_->setToolTip(QStringLiteral("Delete the checked items from history"));
    delete_->setFixedHeight(18);
    connect(delete_, &QToolButton::clicked, this,
            [this] { services_.rows.model().deleteChecked(); });
    // The cast holds because the initializer list creates pickDivider_ as a QFrame; the header
    // keeps it as a plain QWidget.
    auto* divider = static_cast<QFrame*>(pickDivider_);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedSize(5, 12);
    row->addWidget(tag_);
    row->addWidget(delete_);
    row->addWidget(pickDivider_);
    row->addWidget(settings_);
    modelChanged_ = services_.rows.model().changed.connect([this] { refresh(); });
    // The signal only reports later changes, so the first look is set by hand.
    refresh();
}

void PopoverToolbar::refresh() {
    const PopoverState& state = services_.rows.model().state();
    const bool picking = state.isSelecting;
    const int picks = static_cast<int>(state.staging.count());
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const bool hasItems = !services_.rows.store().items.get().empty();
    // Whatever the code below draws from must be part of Look, or a change to it would be skipped.
    // The two colours are in it so that a new palette is picked up at the next refresh. shown_
    // starts empty, so the first call always goes through.
    const Look look{picking, picks, hasItems, palette().color(QPalette::WindowText), secondary};
    if (shown_ == look)
        return;
    shown_ = look;

    select_->setText(controlText(picking ? QStringLiteral("Done") : QStringLiteral("Select")));
    select_->setIcon(SymbolIcons::icon(picking ? QStringLiteral("checkmark.circle.fill")
                                               : QStringLiteral("checklist"),
                                       palette().color(QPalette::WindowText), 12));
    QFont caption = font();
    caption.setPixelSize(11);
    caption.setWeight(picking ? QFont::DemiBold : QFont::Normal);
    select_->setFont(caption);
    // While picking, the button stays enabled even when the history has become empty, so that Done
    // can still end it.
    select_->setEnabled(picking || hasItems);
    select_->setToolTip(KeyGlyphs::linuxText(
        picking ? QStringLiteral("Stop picking items and clear what's picked — ⌘A picks "
                                 "everything, ⌘K the highlighted row, ⇧⌘K a range")
                : QStringLiteral("Pick items for a paste stack — ⌘K picks the highlighted row")));

    for (QWidget* control :
         {static_cast<QWidget*>(tag_), static_cast<QWidget*>(delete_), pickDivider_})
        control->setVisible(picking);
    tag_->setEnabled(picks > 0);
    delete_->setEnabled(picks > 0);
    // The icon is painted in a given ink, so its dimmed state is made here: with no picks, an
    // alpha of 0.5 becomes 0.2.
    QColor ink = secondary;
    if (picks == 0)
        ink.setAlphaF(ink.alphaF() * 0.4);
    delete_->setIcon(SymbolIcons::icon(QStringLiteral("trash"), ink, 13));
    // Three picks show "3" beside the trash; none show the icon alone.
    delete_->setText(picks > 0 ? QString::number(picks) : QString());
    delete_->setAccessibleName(QStringLiteral("Delete %1 checked items").arg(picks));
}

} // namespace tandle
