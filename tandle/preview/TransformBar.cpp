/*
 * Builds a row of text-transform controls that report the user's choice through onTransform and
 * onReset and change no text themselves. The style picks the widgets: plain gives tool buttons
 * with fixed icon colours, pill gives capsules that restyle colours from the current ink. The
 * owner shows or hides Reset as its text changes.
 */
#include "tandle/preview/TransformBar.h"

#include "tandle/look/CapsulePill.h"
#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace tandle {

namespace {

const QColor resetOrange(255, 149, 0);

} // namespace

// The controls are created without a parent; adding them to the row makes them children of the
// bar, which is how restyle finds them. That is why restyle comes last. The ink starts as the
// palette's text colour until setInk replaces it.
TransformBar::TransformBar(Style style, QWidget* parent)
    : QWidget(parent), style_(style), ink_(palette().color(QPalette::WindowText)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style == Style::pill ? QMargins(10, 6, 10, 6) : QMargins(12, 5, 12, 5));
    row->setSpacing(6);
    // The 3 puts a divider before the fourth case transform; the -1 given for the other menus
    // means no divider.
    row->addWidget(menuControl(QStringLiteral("Case"), QStringLiteral("textformat"),
                               makeMenu(caseEditTransforms, 3)));
    row->addWidget(menuControl(QStringLiteral("JSON"), QStringLiteral("curlybraces"),
                               makeMenu(jsonEditTransforms, -1)));
    row->addWidget(menuControl(QStringLiteral("URL"), QStringLiteral("link"),
                               makeMenu(urlEditTransforms, -1)));
    row->addWidget(buttonControl(editTransformTitle(EditTransform::cleanPlainText),
                                 QStringLiteral("wand.and.stars"), [this] {
                                     if (onTransform)
                                         onTransform(EditTransform::cleanPlainText);
                                 }));
    // The stretch takes up the spare width and so pushes Reset to the far end.
    row->addStretch();
    reset_ = buttonControl(QStringLiteral("Reset"), QStringLiteral("arrow.uturn.backward"), [this] {
        if (onReset)
            onReset();
    });
    reset_->setToolTip(QStringLiteral("Revert text to original snippet"));
    row->addWidget(reset_);
    restyle();
}

TransformBar::~TransformBar() = default;

QMenu* TransformBar::makeMenu(const auto& transforms, int dividerBefore) {
    auto* menu = new QMenu(this);
    int index = 0;
    for (EditTransform transform : transforms) {
        // index is compared before it is raised. With dividerBefore at 3, entries 0, 1 and 2 go in
        // first, then the separator, then entry 3. As index starts at 0, -1 never matches.
        if (index++ == dividerBefore)
            menu->addSeparator();
        menu->addAction(controlText(editTransformTitle(transform)), this, [this, transform] {
            // The callback is looked up when the entry is chosen, not when the menu is built, so
            // the owner can set it after construction.
            if (onTransform)
                onTransform(transform);
        });
    }
    return menu;
}

// A tool button opens its attached menu by itself. A capsule has no menu of its own, so its click
// handler pops the menu up at the capsule's lower left corner: for a height of 24, at (0, 24)
// mapped to the screen.
QWidget* TransformBar::menuControl(const QString& title, const QString& symbol, QMenu* menu) {
    if (style_ == Style::plain) {
        auto* button = new QToolButton;
        button->setText(controlText(title));
        button->setIcon(SymbolIcons::icon(symbol, QColor(Qt::darkGray), 12));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(menu);
        return button;
    }
    auto* pill = new CapsulePill;
    pill->setContent(symbol, title);
    pill->onClick = [pill, menu] { menu->popup(pill->mapToGlobal(QPoint(0, pill->height()))); };
    return pill;
}

// Both styles run the same action on a click; it is called unchecked, so it must not be empty.
QWidget* TransformBar::buttonControl(const QString& title, const QString& symbol,
                                     std::function<void()> action) {
    if (style_ == Style::plain) {
        auto* button = new QToolButton;
        button->setText(title);
        button->setIcon(SymbolIcons::icon(symbol, QColor(Qt::darkGray), 12));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [action] { action(); });
        return button;
    }
    auto* pill = new CapsulePill;
    pill->setContent(symbol, title);
    pill->onClick = std::move(action);
    return pill;
}

// In the plain style the colour is stored but changes nothing on screen, as restyle and paintEvent
// both return early.
void TransformBar::setInk(const QColor& primary) {
    ink_ = primary;
    restyle();
}

void TransformBar::restyle() {
    if (style_ != Style::pill)
        return;
    // Reset is told apart by its pointer and keeps its orange whatever the ink. It is also tinted
    // more strongly: its fill goes from 12% to 20% on hover, the others' from 5% to 9%.
    for (CapsulePill* pill : findChildren<CapsulePill*>()) {
        CapsulePill::Look look;
        const bool reset = pill == reset_;
        const QColor base = reset ? resetOrange : ink_;
        look.foreground = reset ? resetOrange : ink_;
        look.fill = withOpacity(base, reset ? 0.12 : 0.05);
        look.hoverFill = withOpacity(base, reset ? 0.20 : 0.09);
        look.border = withOpacity(base, reset ? 0.25 : 0.08);
        look.hoverBorder = withOpacity(base, reset ? 0.40 : 0.16);
        look.medium = true;
        look.paddingX = 7;
        look.paddingY = 3;
        pill->setLook(look);
    }
    // The bar's own background is painted from the ink too, so it needs repainting along with the
    // capsules.
    update();
}

void TransformBar::setResetVisible(bool visible) {
    reset_->setVisible(visible);
}

bool TransformBar::isResetVisible() const {
    // isVisible would also be false while the bar or its window is not shown. isHidden reports the
    // button's own state, so the answer holds before the window is up.
    return !reset_->isHidden();
}

void TransformBar::paintEvent(QPaintEvent*) {
    // The plain style paints no background of its own; the pill style lays a 3% wash of the ink
    // over the whole bar.
    if (style_ != Style::pill)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(ink_, 0.03));
}

} // namespace tandle
