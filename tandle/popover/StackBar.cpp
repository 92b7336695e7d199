/*
 * Builds the bar that pastes the picked rows at once or starts a paste stack, and the banner that
 * cancels a running one. Clicks go straight to the model, while the mode menu writes the chosen
 * mode to the defaults. Changes come back through the signals of both, and refresh then redraws
 * texts, colours and sizes from the current state. Neither widget shows or hides itself here; that
 * is left to its owner.
 */
#include "tandle/popover/StackBar.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/PopoverLayoutRules.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/RowContent.h"
#include "tandle/popover/TextViews.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace tandle {

namespace {

const QString loopsKey = QStringLiteral("pasteStackLoops");

// A flat button whose label is a row of widgets laid out inside it.
QPushButton* rowButton(QWidget* parent, QHBoxLayout*& row) {
    // The layout goes back to the caller through the row reference, so the caller's pointer is
    // valid only after this call. The caller adds the label widgets and may replace the margins.
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    row = new QHBoxLayout(button);
    row->setContentsMargins(6, 7, 6, 7);
    return button;
}

// Setting a style sheet re-polishes the widget and its children even when the sheet is the
// same, and the bar refreshes at every change of the popover, also at each showing.
void setStyleSheetIfChanged(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace

// The actions keep plain pointers to the model and the defaults, so both must outlive the entries.
// The checkmark is fixed when the entries are built, so a menu that stays around has to be filled
// again to show a changed mode.
MenuEntries stackModeMenu(PopoverModel& model, UserDefaults& defaults) {
    const bool loops = model.pasteStackLoops();
    UserDefaults* d = &defaults;
    PopoverModel* m = &model;
    return {MenuEntry::item(QStringLiteral("Paste Stack (1-by-1)"),
                            loops ? QString() : QStringLiteral("checkmark"),
                            [d] { d->set(loopsKey, false); }),
            MenuEntry::item(QStringLiteral("Loop Stack (Continuous)"),
                            loops ? QStringLiteral("checkmark") : QString(),
                            [d] { d->set(loopsKey, true); }),
            MenuEntry::divider(),
            MenuEntry::item(QStringLiteral("What is a Paste Stack?"), {}, [m] {
                // Nothing is opened from here: the flag changes the model's state, and
                // StackHelpPopover follows that flag.
                m->update([](PopoverState& s) { s.showingStackHelp = true; });
            })};
}

QString stackStartHelp(int pickCount, bool loops) {
    // The glyphs are converted after the whole text is joined, so the title passes through the
    // conversion too. ⌃V comes out as Super+V and ⌘V as Ctrl+V.
    return KeyGlyphs::linuxText(QStringLiteral("Start ") + stackBarTitle(pickCount, loops) +
                                QStringLiteral(" (⇧↩) — ⌃V to advance · ⌘V to paste"));
}

QString stackCancelTitle(bool looping, int position, int total) {
    return (looping ? QStringLiteral("Cancel Loop Stack (")
                    : QStringLiteral("Cancel Paste Stack (")) +
           QStringLiteral("%1 of %2)").arg(position).arg(total);
}

// The model and the defaults are held by reference and must outlive the bar. The two colour
// callbacks are asked again at every refresh rather than once here, so a changed accent or card
// colour shows at the next one.
StackBar::StackBar(PopoverModel& model, UserDefaults& defaults, std::function<QColor()> accent,
                   std::function<QColor()> card, QWidget* parent)
    : QWidget(parent), model_(model), defaults_(defaults), accent_(std::move(accent)),
      card_(std::move(card)), mode_(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QHBoxLayout* pasteRow = nullptr;
    pasteAll_ = rowButton(this, pasteRow);
    pasteRow->setSpacing(5);
    // The symbol keeps a little room from the bar's edge, so it never reads as cut.
    pasteRow->setContentsMargins(6, 7, 4, 7);
    auto* pasteLabel = new QLabel(pasteAll_);
    // refresh finds this label and the icon below by object name and uses the result without a
    // null check, so the names here and there must stay the same.
    pasteLabel->setObjectName(QStringLiteral("pasteAllLabel"));
    pasteLabel->setFont(RowFonts::sized(11, QFont::DemiBold));
    auto* pasteIcon = new QLabel(pasteAll_);
    pasteIcon->setObjectName(QStringLiteral("pasteAllIcon"));
    // This stretch and the one after the keycap share the spare width, which keeps the icon, label
    // and keycap centred.
    pasteRow->addStretch(1);
    pasteRow->addWidget(pasteIcon);
    pasteRow->addWidget(pasteLabel);
    pasteRow->addWidget(new KeycapBadge(KeyGlyphs::linuxText(QStringLiteral("↩")), pasteAll_));
    pasteRow->addStretch(1);
    connect(pasteAll_, &QPushButton::clicked, this, [this] { model_.pasteAllPicked(); });
    row->addWidget(pasteAll_, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedSize(1, 14);
    row->addWidget(divider);

    startArea_ = new QWidget(this);
    startArea_->setObjectName(QStringLiteral("stackStartArea"));
    // Lets the background that refresh sets by style sheet be painted on this plain widget.
    startArea_->setAttribute(Qt::WA_StyledBackground);
    auto* startRow = new QHBoxLayout(startArea_);
    startRow->setContentsMargins(6, 0, 6, 0);
    startRow->setSpacing(4);
    mode_->setAutoRaise(true);
    mode_->setIconSize(QSize(11, 11));
    mode_->setFont(RowFonts::sized(11, QFont::Medium));
    // The menu keeps its whole title; the areas beside it give way.
    mode_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // A click opens the menu at once, so the button needs no clicked handler of its own.
    mode_->setPopupMode(QToolButton::InstantPopup);
    mode_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A borderless label: no frame, no padding of the style's own, no menu indicator.
    mode_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; } "
                                        "QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(mode_);
    mode_->setMenu(menu);
    // The entries are built at each opening, so the checkmark matches the mode of that moment.
    // Without the clear, every opening would add another set of entries below the old ones.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        fillMenu(*menu, stackModeMenu(model_, defaults_));
    });
    startRow->addWidget(mode_);
    QHBoxLayout* startLabel = nullptr;
    start_ = rowButton(startArea_, startLabel);
    startLabel->setContentsMargins(0, 7, 0, 7);
    startLabel->addStretch(1);
    startLabel->addWidget(new KeycapBadge(KeyGlyphs::linuxText(QStringLiteral("⇧↩")), start_));
    connect(start_, &QPushButton::clicked, this, [this] { model_.startPasteStack(); });
    startRow->addWidget(start_, 1);
    // Both halves have stretch 1, so they share the width evenly as far as their minimum widths
    // allow.
    row->addWidget(startArea_, 1);

    // The picks change through the model and the menu writes the mode to the defaults, so both are
    // followed. The first refresh comes last because it uses the buttons, labels and start area
    // made above.
    modelChanged_ = model_.changed.connect([this] { refresh(); });
    connect(&defaults_, &UserDefaults::changed, this, [this] { refresh(); });
    refresh();
}

// Reads everything afresh from the model, the callbacks and the palette, so it can be called at
// any time after construction and gives the same result when nothing has changed.
void StackBar::refresh() {
    const int picks = static_cast<int>(model_.state().staging.count());
    const bool loops = model_.pasteStackLoops();
    const QColor accent = accent_ ? accent_() : palette().color(QPalette::Highlight);
    // The card colour falls back to the palette both when the callback is absent and when it
    // returns an invalid colour.
    QColor card = card_ ? card_() : QColor();
    if (!card.isValid())
        card = palette().color(QPalette::Base);
    pasteAll_->findChild<QLabel*>(QStringLiteral("pasteAllLabel"))
        ->setText(controlText(QStringLiteral("Paste All (%1)").arg(picks)));
    pasteAll_->findChild<QLabel*>(QStringLiteral("pasteAllIcon"))
        ->setPixmap(SymbolIcons::icon(QStringLiteral("doc.on.clipboard"),
                                      palette().color(QPalette::WindowText), 11)
                        .pixmap(11, 11));
    setStyleSheetIfChanged(
        pasteAll_,
        QStringLiteral("QPushButton { border: none; background: %1; }").arg(cssRgba(accent, 0.18)));
    // The selector names this one widget, so the background does not spread to the mode and start
    // buttons inside it.
    setStyleSheetIfChanged(startArea_,
                           QStringLiteral("QWidget#%1 { background: %2; }")
                               .arg(startArea_->objectName(), cssRgba(card, card.alphaF())));
    mode_->setText(controlText(stackBarTitle(picks, loops) + QStringLiteral(" ▾")));
    // Its whole title and symbol, whatever the style would add around them: the start area's
    // flexible space gives way first.
    mode_->setMinimumWidth(mode_->iconSize().width() + 4 +
                           mode_->fontMetrics().horizontalAdvance(mode_->text()) + 2);
    mode_->setIcon(
        SymbolIcons::icon(loops ? QStringLiteral("repeat") : QStringLiteral("square.stack"),
                          palette().color(QPalette::WindowText), 11));
    mode_->setToolTip(
        KeyGlyphs::linuxText(loops ? QStringLiteral("Loop Mode active (Click to switch or ⌘L)")
                                   : QStringLiteral("Queue Mode active (Click to switch or ⌘L)")));
    // The pick count and the mode are both part of this text, so it is renewed along with the
    // title.
    start_->setToolTip(stackStartHelp(picks, loops));
    // A button does not size itself by the row laid out inside it.
    for (QPushButton* button : {pasteAll_, start_})
        button->setMinimumSize(button->layout()->sizeHint());
}

// The whole banner is one button whose click cancels the stack. The model is held by reference and
// must outlive it.
StackCancelBanner::StackCancelBanner(PopoverModel& model, QWidget* parent)
    : QPushButton(parent), model_(model) {
    setFlat(true);
    setProperty("destructive", true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px; color: red; "
                                 "background: rgba(255,0,0,0.12); font-size: 11px; }"));
    setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle"), Qt::red, 12));
    connect(this, &QPushButton::clicked, this, [this] { model_.cancelPasteStack(); });
    modelChanged_ = model_.changed.connect([this] { refresh(); });
    refresh();
}

// Runs at every model change, so the position in the title moves on as the stack advances. The
// state's numbers are printed as they stand, also when no stack is running.
void StackCancelBanner::refresh() {
    const PopoverState& s = model_.state();
    setText(controlText(stackCancelTitle(s.stackLooping, s.stackPosition, s.stackTotal)));
}

} // namespace tandle
