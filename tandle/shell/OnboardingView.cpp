/*
 * Draws the onboarding card and keeps it in step with the flow. The buttons never change the page
 * themselves: they call the flow, whose change of step comes back as a signal and leads to
 * showStep(), which updates the navigation bar and has rebuildPage() replace the page. A theme
 * change goes further and makes every widget again through build(). The flow and the defaults are
 * held by reference and the hotkey centre by pointer, so they must outlive the view.
 */
#include "tandle/shell/OnboardingView.h"

#include "tandle/look/AppTheme.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/shell/OnboardingCards.h"
#include "tandle/shell/OnboardingPages.h"
#include "tandle/system/HotkeyCenter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace tandle {

using namespace onboarding;

// The widgets are built before anything is connected, because the handlers use them without
// checking that they exist. The hotkey centre may be null; then no shortcut change is followed.
OnboardingView::OnboardingView(OnboardingFlow& flow, UserDefaults& defaults, HotkeyCenter* hotkey,
                               QWidget* parent)
    : QWidget(parent), flow_(flow), defaults_(defaults), hotkey_(hotkey) {
    // These are the class's own constants, 540 by 580, which hide QWidget's width() and height()
    // throughout the class.
    setFixedSize(width, height);
    // Lets the view itself take the keyboard, so that Return can reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    build();
    stepChanged_ = flow_.currentStep.changed.connect([this](OnboardingStep) { showStep(true); });
    // Only the permissions page shows them: the welcome page is never rebuilt under a recording.
    permissionsChanged_ = flow_.permissionsChanged.connect([this] {
        if (flow_.currentStep.get() == OnboardingStep::permissions)
            rebuildPage();
    });
    if (hotkey_)
        shortcutChanged_ =
            hotkey_->displayString.changed.connect([this](const QString&) { showShortcut(); });
    // Colours are written into style sheets, icons and palettes when the widgets are made, so a
    // new theme needs new widgets and not just a repaint.
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(defaults::appTheme))
            build();
    });
}

OnboardingView::~OnboardingView() = default;

// Read from the defaults at each call, so nothing here has to keep a stored palette up to date.
ThemePalette OnboardingView::themePalette() const {
    return ThemePalette::forSetting(defaults_.string(defaults::appTheme, defaults::appThemeDefault),
                                    palette());
}

// Can run again on a view already filled. The old layout is deleted first because a widget takes
// no second one while it has a layout; that also deletes the nested page layout, but no widgets.
// Those go separately, and only the direct children need listing since each takes its own children
// along.
void OnboardingView::build() {
    delete layout();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->deleteLater();
    // The pointer would clear itself only when the old page is really destroyed, which
    // deleteLater() puts off. Until then rebuildPage() would take the discarded page for the
    // current one.
    page_ = nullptr;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    pageArea_ = new QVBoxLayout;
    pageArea_->setContentsMargins(32, 24, 32, 0);
    outer->addLayout(pageArea_, 1);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette p = divider->palette();
    p.setColor(QPalette::Window, withOpacity(themePalette().secondary(), 0.3));
    divider->setPalette(p);
    outer->addWidget(divider);

    navigation_ = makeNavigationBar();
    outer->addWidget(navigation_);
    close_ = makeCloseButton();
    // Comes last: showStep() uses the Back button, its placeholder, the dots and the primary
    // button unchecked, and the new page has to go beneath the close button. Nothing fades in on a
    // first build or a theme change.
    showStep(false);
}

QAbstractButton* OnboardingView::makeCloseButton() {
    // Out of the layout, over the page's top right corner, where a title bar's close button is.
    const ThemePalette palette = themePalette();
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("onboardingClose"));
    button->setIcon(SymbolIcons::icon(QStringLiteral("xmark"), palette.secondary(), 12));
    button->setIconSize(QSize(12, 12));
    button->setFixedSize(26, 26);
    button->setAutoRaise(true);
    // A click on it or the Tab key leaves the focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QStringLiteral("Close"));
    button->setAccessibleName(QStringLiteral("Close"));
    // The radius is half of the 26 point side, so the hover background is a circle. HexArgb keeps
    // the alpha in the colour's name; the default format would drop it and paint the tint opaque.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 13px; }"
                                         "QToolButton:hover { background: %1; }"
                                         "QToolButton:pressed { background: %2; }")
                              .arg(withOpacity(palette.primary(), 0.08).name(QColor::HexArgb),
                                   withOpacity(palette.primary(), 0.16).name(QColor::HexArgb)));
    // Placed by hand as no layout holds it: 540 - 12 - 26 puts its left edge at 502, leaving 12 to
    // the card's right edge.
    button->move(width - 12 - button->width(), 12);
    button->raise();
    connect(button, &QToolButton::clicked, this, [this] { window()->close(); });
    return button;
}

QWidget* OnboardingView::makeNavigationBar() {
    const ThemePalette palette = themePalette();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("onboardingNavigation"));
    // The selector by object name keeps the tint on the bar itself, so the widgets inside don't
    // inherit it.
    bar->setStyleSheet(QStringLiteral("#onboardingNavigation { background: %1; }")
                           .arg(withOpacity(palette.primary(), 0.02).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 14, 24, 14);

    auto* back =
        new QPushButton(SymbolIcons::icon(QStringLiteral("chevron.left"), palette.secondary(), 13),
                        QStringLiteral("Back"), bar);
    back->setFlat(true);
    back->setAutoDefault(false);
    back->setFont(onboarding::font(13, QFont::Medium));
    back->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; padding: 0; }")
                            .arg(palette.secondary().name(QColor::HexArgb)));
    connect(back, &QPushButton::clicked, this, [this] { flow_.back(); });
    back_ = back;
    // Stands in for Back on steps without it, so the row keeps some width on the left and the dots
    // move less between steps.
    backPlaceholder_ = new QWidget(bar);
    backPlaceholder_->setFixedWidth(backPlaceholderWidth);
    row->addWidget(back_);
    row->addWidget(backPlaceholder_);
    row->addStretch(1);

    dots_ = new OnboardingStepDots(static_cast<int>(allOnboardingSteps.size()),
                                   static_cast<int>(flow_.currentStep.get()), palette, bar);
    row->addWidget(dots_);
    row->addStretch(1);

    // Made without a text; showStep() sets it for each step.
    auto* primary = new QPushButton(bar);
    primary->setAutoDefault(false);
    primary->setFont(onboarding::font(13, QFont::DemiBold));
    const QColor accent = palette.accent();
    primary->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                       "border-radius: 6px; padding: 6px 16px; }"
                       "QPushButton:pressed { background: %2; }")
            .arg(accent.name(QColor::HexArgb), accent.darker(115).name(QColor::HexArgb)));
    connect(primary, &QPushButton::clicked, this, [this] { flow_.primary(); });
    primary_ = primary;
    row->addWidget(primary_);
    return bar;
}

// Exactly one of Back and its placeholder is visible after this.
void OnboardingView::showStep(bool animated) {
    const OnboardingStep step = flow_.currentStep.get();
    back_->setVisible(flow_.showsBack());
    backPlaceholder_->setVisible(!flow_.showsBack());
    primary_->setText(controlText(flow_.primaryTitle()));
    dots_->setCurrent(static_cast<int>(step));
    rebuildPage();
    if (animated && page_) {
        fadeIn(page_, motions::onboardingStep());
    }
}

void OnboardingView::rebuildPage() {
    // The old page may be inside its own button's click: let it go on the next turn.
    if (page_) {
        // Hidden at once, since a page awaiting deletion would otherwise still take up room in the
        // layout beside the new one.
        page_->hide();
        page_->deleteLater();
    }
    const ThemePalette palette = themePalette();
    QWidget* page = nullptr;
    // A new step needs its own case here, or the page stays null.
    switch (flow_.currentStep.get()) {
    case OnboardingStep::welcome:
        page = OnboardingPages::welcome(palette, flow_, hotkey_, this);
        break;
    case OnboardingStep::utilities:
        page = OnboardingPages::utilities(palette, this);
        break;
    case OnboardingStep::permissions:
        page = OnboardingPages::permissions(palette, flow_, this);
        break;
    }
    page_ = page;
    pageArea_->addWidget(page);
    // A newly created child is stacked above its siblings, so the page would cover the close
    // button.
    if (close_)
        close_->raise();
}

void OnboardingView::showShortcut() {
    // The recorder follows the shortcut by itself, and saves the modifiers halfway through a
    // recording: a page made anew then would drop the recording. Only the plain label is set.
    if (!page_)
        return;
    // Found by object name; a page without such a label is left as it is.
    if (auto* keys =
            page_->findChild<QLabel*>(QString::fromLatin1(OnboardingPages::shortcutLabelName)))
        keys->setText(OnboardingPages::shortcutText(hotkey_));
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through click(), so the key takes the same path as the mouse and a disabled button
        // stays inert.
        primary_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::mousePressEvent(QMouseEvent* event) {
    // The window moves when its background is dragged.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void OnboardingView::paintEvent(QPaintEvent*) {
    // The window has no frame of the manager's: the view is the whole window, a rounded card.
    // The classic theme's clear background is the desktop's window colour.
    const ThemePalette palette = themePalette();
    QColor background = palette.background();
    if (background.alpha() == 0)
        background = this->palette().color(QPalette::Window);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The one point outline is centred on its path. Moved in by half a point, from 0.5 to 539.5
    // across, it lies wholly inside the widget instead of losing its outer half.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(card, background);
    painter.setPen(QPen(withOpacity(palette.primary(), 0.18), 1));
    painter.drawPath(card);
}

} // namespace tandle
