/*
 * Builds and paints the small widgets that onboarding pages are put together from, out of palette
 * colours and ready-made texts. The free helpers make fonts, faded colours, labels and symbols,
 * and the cards stack these in nested layouts inside a panel that paints its own fill and border.
 * A permission card settles its look while it is constructed, so showing another state takes a new
 * card. The step dots do change in place: a move restarts one progress value, and widths and
 * colours are both worked out from it at each repaint.
 */
#include "tandle/shell/OnboardingCards.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tandle {

namespace onboarding {

QFont font(double pixelSize, QFont::Weight weight, bool monospace) {
    QFont f = monospace ? QFont(QStringLiteral("monospace")) : QFont();
    // The style hint lets Qt pick another fixed-width family where none is called "monospace".
    if (monospace)
        f.setStyleHint(QFont::Monospace);
    f.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    f.setWeight(weight);
    return f;
}

// Scales the alpha the colour already has instead of replacing it, so a half-transparent colour at
// opacity 0.9 ends up at 0.45.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor green() {
    return QColor(52, 199, 89);
}

QColor orange() {
    return QColor(255, 149, 0);
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
              bool wrap, Qt::Alignment alignment) {
    auto* l = new QLabel(text, parent);
    // Plain text keeps Qt from guessing at rich text, so angle brackets in a string show as typed.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setWordWrap(wrap);
    l->setAlignment(alignment);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QLabel* symbol(const QString& name, int size, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    // The pixmap is drawn for the parent's pixel ratio at this moment, or for 1 without a parent;
    // it is not drawn again if the ratio changes later.
    l->setPixmap(SymbolIcons::pixmap(name, size, color, parent ? parent->devicePixelRatioF() : 1));
    l->setFixedSize(size, size);
    // The symbol's name doubles as the object name, so the label can be found among its parent's
    // children.
    l->setObjectName(name);
    return l;
}

} // namespace onboarding

using namespace onboarding;

OnboardingCard::OnboardingCard(const ThemePalette& palette, QWidget* parent)
    : QWidget(parent), content_(new QVBoxLayout(this)), fill_(withOpacity(palette.primary(), 0.03)),
      border_(withOpacity(palette.primary(), 0.07)) {
    content_->setContentsMargins(12, 12, 12, 12);
}

void OnboardingCard::setColors(QColor fill, QColor border) {
    fill_ = fill;
    border_ = border;
    update();
}

void OnboardingCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border_, 1));
    painter.setBrush(fill_);
    // A 1-pixel pen straddles its path, so the path is pulled in by half a pixel. On a card 100
    // wide it runs from 0.5 to 99.5 and the stroke fills 0 to 100, with nothing cut off at the
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

OnboardingIconTile::OnboardingIconTile(const QString& symbol, const ThemePalette& palette,
                                       int symbolSize, QWidget* parent)
    : QWidget(parent), symbol_(symbol), accent_(palette.accent()), symbolSize_(symbolSize) {
    setFixedSize(32, 32);
    setObjectName(symbol);
}

void OnboardingIconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(accent_, 0.12));
    painter.drawRoundedRect(rect(), 8, 8);
    // Centres the symbol on the 32-pixel tile: size 16 leaves 8 on each side, size 18 leaves 7.
    // Dividing by 2.0 keeps the half pixel for odd sizes.
    const double offset = (32 - symbolSize_) / 2.0;
    SymbolIcons::paint(painter, QRectF(offset, offset, symbolSize_, symbolSize_), symbol_, accent_);
}

OnboardingCard* makeFeatureCard(const OnboardingTexts::Feature& feature,
                                const ThemePalette& palette, QWidget* parent, int symbolSize) {
    auto* card = new OnboardingCard(palette, parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // Aligned to the top so the tile stays level with the title when the description wraps onto
    // more lines.
    row->addWidget(new OnboardingIconTile(feature.symbol, palette, symbolSize, card), 0,
                   Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(
        label(feature.title, onboarding::font(13, QFont::DemiBold), palette.primary(), card));
    column->addWidget(label(feature.description, onboarding::font(11.5), palette.secondary(), card,
                            /*wrap=*/true));
    row->addLayout(column, 1);
    card->content()->addLayout(row);
    return card;
}

// Exactly one set of optional parts is made: a granted card has a badge and null button and hint,
// the other a button and hint and a null badge. Callers must test these pointers before using
// them.
OnboardingPermissionCard::OnboardingPermissionCard(const OnboardingTexts::Permission& texts,
                                                   bool granted, const ThemePalette& palette,
                                                   std::function<void()> action, QWidget* parent)
    : OnboardingCard(palette, parent), granted_(granted) {
    content()->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(granted ? symbol(QStringLiteral("checkmark.circle.fill"), 18, green(), this)
                              : symbol(texts.symbol, 18, orange(), this));
    // The namespace is spelled out because QWidget::font() would otherwise hide the helper inside
    // this class.
    header->addWidget(
        label(texts.title, onboarding::font(13, QFont::DemiBold), palette.primary(), this));
    header->addStretch(1);
    if (granted) {
        badge_ = new QWidget(this);
        badge_->setObjectName(QStringLiteral("grantedBadge"));
        badge_->setAutoFillBackground(false);
        // The selector names the badge by its object name, so the background and radius don't
        // spread to the labels inside it. HexArgb keeps the alpha in the colour string; the plain
        // form would drop it and paint solid green.
        badge_->setStyleSheet(
            QStringLiteral("#grantedBadge { background: %1; border-radius: 9px; }")
                .arg(withOpacity(green(), 0.12).name(QColor::HexArgb)));
        auto* badgeRow = new QHBoxLayout(badge_);
        badgeRow->setContentsMargins(8, 3, 8, 3);
        badgeRow->setSpacing(4);
        badgeRow->addWidget(symbol(QStringLiteral("checkmark"), 11, green(), badge_));
        badgeRow->addWidget(label(OnboardingTexts::grantedBadge(),
                                  onboarding::font(11, QFont::DemiBold), green(), badge_));
        header->addWidget(badge_);
    } else {
        auto* button = new QPushButton(controlText(texts.button), this);
        button->setFont(onboarding::font(11.5, QFont::Medium));
        // In a dialog a push button is auto-default, and Enter could then press it; this keeps the
        // action to a deliberate press.
        button->setAutoDefault(false);
        // The lambda holds its own copy of the action. The check matters because calling an empty
        // std::function throws.
        QObject::connect(button, &QPushButton::clicked, this, [action] {
            if (action)
                action();
        });
        button_ = button;
        header->addWidget(button);
    }
    content()->addLayout(header);
    content()->addWidget(
        label(texts.description, onboarding::font(11.5), palette.secondary(), this, true));

    auto* note = new QHBoxLayout;
    note->setSpacing(5);
    note->addWidget(symbol(QStringLiteral("lock.shield.fill"), 11, palette.secondary(), this), 0,
                    Qt::AlignTop);
    note->addWidget(label(texts.note, onboarding::font(10.5), withOpacity(palette.secondary(), 0.9),
                          this, true),
                    1);
    content()->addLayout(note);
    if (!granted) {
        hint_ = label(texts.hint, onboarding::font(9.5, QFont::Medium, true), palette.accent(),
                      this, true);
        hint_->setContentsMargins(0, 1, 0, 0);
        content()->addWidget(hint_);
    }
    if (granted)
        setColors(withOpacity(green(), 0.04), withOpacity(green(), 0.20));
    else
        setColors(withOpacity(palette.primary(), 0.03), withOpacity(palette.primary(), 0.08));
}

// Previous and current start out equal with progress at 1, so the first paint shows a settled row
// with no animation.
OnboardingStepDots::OnboardingStepDots(int count, int current, const ThemePalette& palette,
                                       QWidget* parent)
    : QWidget(parent), count_(count), current_(current), previous_(current),
      accent_(palette.accent()), rest_(withOpacity(palette.primary(), 0.18)),
      progress_(std::make_unique<MotionValue>(
          this, [this](double) { update(); }, 1.0)) {
    setFixedSize(sizeHint());
}

// Adds one long dot, the short ones, the gaps of 6 and 4 spare pixels: three steps give 20 + 16 +
// 12 + 4 = 52 wide.
QSize OnboardingStepDots::sizeHint() const {
    // The current dot may overshoot a little while it grows.
    return {20 + 8 * (count_ - 1) + 6 * (count_ - 1) + 4, 7};
}

void OnboardingStepDots::setCurrent(int current) {
    // Setting the same step again must not replay the animation.
    if (current == current_)
        return;
    // The old index has to be saved before it is overwritten, since the shrinking dot is found by
    // it.
    previous_ = current_;
    current_ = current;
    progress_->jumpTo(0);
    progress_->animateTo(1, motions::onboardingDots());
}

OnboardingStepDots::~OnboardingStepDots() = default;

// Interpolates between the width before the move and the width after it. At progress 0.5 the new
// dot is 8 + 12 × 0.5 = 14 and the old one 20 − 12 × 0.5 = 14, so their sum stays 28 and the dots
// beyond them keep their places.
double OnboardingStepDots::dotWidth(int index) const {
    const double target = index == current_ ? 20 : 8;
    const double from = index == previous_ ? 20 : 8;
    return from + (target - from) * progress_->value();
}

void OnboardingStepDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    double x = 0;
    for (int i = 0; i < count_; ++i) {
        const double width = dotWidth(i);
        const double progress = progress_->value();
        // The current dot is tested first because both indices are equal before the first move; it
        // then gets the full accent. At progress 0.25 the new dot has a quarter of the accent and
        // the old one three quarters.
        const double weight = i == current_ ? progress : (i == previous_ ? 1 - progress : 0);
        painter.setBrush(mixColors(rest_, accent_, weight));
        painter.drawRoundedRect(QRectF(x, 0, width, 7), 3.5, 3.5);
        x += width + 6;
    }
}

} // namespace tandle
