/*
 * Draws the drop targets as capsules whose look slides between an inactive and an active style.
 * setActiveEdge() copies the current amounts to from_ and restarts the animation; each tick moves
 * amount_ from there towards 1 for the active edge and 0 for the others, then asks for a repaint.
 * Painting and targetsOutline() both read amount_ and share the same capsule and scale helpers, so
 * the window's cut-out follows what is drawn. style() holds the numbers for both looks, and the
 * sizes and fills in between are mixed from them.
 */
#include "tandle/shell/DockSnapOverlayView.h"

#include "tandle/look/SymbolIcons.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tandle {

namespace {

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

QColor grey(double level, double opacity) {
    const auto l = static_cast<float>(level);
    return QColor::fromRgbF(l, l, l, static_cast<float>(opacity));
}

QColor black(double opacity) {
    return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity));
}

QColor mix(const QColor& a, const QColor& b, double t) {
    // The spring overshoots its end; a colour stops at it.
    t = std::clamp(t, 0.0, 1.0);
    auto lerp = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

// Not clamped, so sizes and scale follow the overshoot: at 1.1 a side capsule is 52 + 12 * 1.1 =
// 65.2 wide.
double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// A target's capsule `t` of the way to its active look, before its scale about the centre.
QRectF capsuleAt(DockEdge edge, double t, const QRectF& bounds) {
    const QRectF a = DockSnapOverlayView::targetRect(edge, false, bounds);
    const QRectF b = DockSnapOverlayView::targetRect(edge, true, bounds);
    return {mix(a.x(), b.x(), t), mix(a.y(), b.y(), t), mix(a.width(), b.width(), t),
            mix(a.height(), b.height(), t)};
}

// The scale depends on the active flag alone, so any edge and scheme will do here.
double scaleAt(double t) {
    return mix(DockSnapOverlayView::style(DockEdge::left, false, ColorScheme::dark).scale,
               DockSnapOverlayView::style(DockEdge::left, true, ColorScheme::dark).scale, t);
}

} // namespace

DockSnapOverlayView::DockSnapOverlayView(QWidget* parent)
    : QWidget(parent), scheme_(ThemePalette::colorScheme(palette())),
      animation_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // Every edge gets an entry up front, because later reads use at(), which throws for a missing
    // key.
    for (DockEdge edge : allDockEdges) {
        from_[edge] = 0;
        amount_[edge] = 0;
    }
    // A short spring (response 0.24 s, damping 0.68) overshoots a little: OutBack is its shape.
    animation_->setDuration(240);
    animation_->setEasingCurve(QEasingCurve(QEasingCurve::OutBack));
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        for (DockEdge edge : allDockEdges) {
            // With no active edge the comparison is false for all three, and every target settles
            // back to 0.
            const double target = activeEdge_ == edge ? 1.0 : 0.0;
            amount_[edge] = mix(from_[edge], target, t);
        }
        update();
    });
}

DockSnapOverlayView::~DockSnapOverlayView() = default;

void DockSnapOverlayView::setActiveEdge(std::optional<DockEdge> edge) {
    if (edge == activeEdge_)
        return;
    activeEdge_ = edge;
    // Starting from the drawn amounts keeps a change in mid-animation smooth: a left target caught
    // at 0.6 shrinks from 0.6 while the right one grows from 0.
    from_ = amount_;
    // start() does nothing on a running animation, so it is stopped first to begin again at 0.
    animation_->stop();
    animation_->start();
}

void DockSnapOverlayView::setColorScheme(ColorScheme scheme) {
    scheme_ = scheme;
    update();
}

double DockSnapOverlayView::activeAmount(DockEdge edge) const {
    return amount_.at(edge);
}

DockSnapOverlayView::TargetStyle DockSnapOverlayView::style(DockEdge edge, bool active,
                                                            ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    const bool side = edge != DockEdge::bottom;
    TargetStyle s;
    const QSizeF along = active ? QSizeF(64, 220) : QSizeF(52, 180);
    // The bottom target lies on its side: 64 by 220 becomes 220 by 64.
    s.size = side ? along : along.transposed();
    if (dark)
        s.fill = white(active ? 0.85 : 0.32);
    else
        s.fill = active ? grey(0.2, 0.9) : grey(0.1, 0.35);
    s.outline = active ? white(1) : white(0.25);
    s.outlineWidth = active ? 2.5 : 1;
    s.shadow = black(active ? 0.35 : 0.15);
    s.shadowRadius = active ? 16 : 8;
    s.symbolSize = active ? 24 : 20;
    s.captionSize = side ? (active ? 12 : 11) : (active ? 13 : 12);
    s.label = active && dark ? black(1) : white(1);
    s.scale = active ? 1.08 : 1.0;
    return s;
}

QString DockSnapOverlayView::caption(DockEdge edge) {
    switch (edge) {
    case DockEdge::left:
        return QStringLiteral("Left");
    case DockEdge::right:
        return QStringLiteral("Right");
    case DockEdge::bottom:
        return QStringLiteral("Bottom Dock");
    }
    return {};
}

QRectF DockSnapOverlayView::targetRect(DockEdge edge, bool active, const QRectF& bounds) {
    // The size is the same in both schemes, so the scheme passed here does not matter.
    const QSizeF size = style(edge, active, ColorScheme::dark).size;
    switch (edge) {
    case DockEdge::left:
        return {QPointF(bounds.left() + inset, bounds.center().y() - size.height() / 2), size};
    case DockEdge::right:
        // The gap to the screen edge stays at the inset and the capsule grows inwards: in a view
        // 1920 wide, x goes from 1920 - 12 - 52 = 1856 to 1844 when active, and both end at 1908.
        return {
            QPointF(bounds.right() - inset - size.width(), bounds.center().y() - size.height() / 2),
            size};
    case DockEdge::bottom:
        return {QPointF(bounds.center().x() - size.width() / 2,
                        bounds.bottom() - inset - size.height()),
                size};
    }
    return {};
}

QPainterPath DockSnapOverlayView::targetsOutline(const QSizeF& size) const {
    const QRectF bounds(QPointF(0, 0), size);
    QPainterPath outline;
    for (DockEdge edge : allDockEdges) {
        const double t = amount_.at(edge);
        const QRectF capsule = capsuleAt(edge, t, bounds);
        // Scaled about its centre, with half its stroke and a pixel of antialiased edge around.
        const double stroke = mix(style(edge, false, scheme_).outlineWidth,
                                  style(edge, true, scheme_).outlineWidth, t);
        const double grow = stroke / 2 + 1;
        // Fully active on a side: 64 * 1.08 = 69.12 wide, plus 2.5 / 2 + 1 = 2.25 on each side,
        // gives 73.62.
        const QSizeF drawn = capsule.size() * scaleAt(t);
        QRectF shown(QPointF(0, 0), drawn);
        shown.moveCenter(capsule.center());
        shown.adjust(-grow, -grow, grow, grow);
        const double radius = std::min(shown.width(), shown.height()) / 2;
        outline.addRoundedRect(shown, radius, radius);
    }
    return outline;
}

void DockSnapOverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (DockEdge edge : allDockEdges)
        paintTarget(painter, edge, amount_.at(edge));
}

void DockSnapOverlayView::paintTarget(QPainter& painter, DockEdge edge, double t) const {
    const TargetStyle off = style(edge, false, scheme_);
    const TargetStyle on = style(edge, true, scheme_);
    const QRectF capsule = capsuleAt(edge, t, rect());
    const double scale = scaleAt(t);

    painter.save();
    // Moves the centre to the origin, scales, and moves it back, so the capsule grows evenly
    // around its own middle; restore() undoes this before the next target.
    painter.translate(capsule.center());
    painter.scale(scale, scale);
    painter.translate(-capsule.center());

    const double radius = std::min(capsule.width(), capsule.height()) / 2;
    // A soft shadow, 4 down: rings of falling opacity out to the shadow radius.
    const QColor shadow = mix(off.shadow, on.shadow, t);
    const double shadowRadius = mix(off.shadowRadius, on.shadowRadius, t);
    painter.setPen(Qt::NoPen);
    const int rings = 6;
    // The rings are filled shapes laid over each other, each with a sixth of the shadow's opacity;
    // close in, more of them overlap than further out, which makes the fade.
    for (int i = rings; i >= 1; --i) {
        const double grow = shadowRadius * i / rings;
        QColor c = shadow;
        c.setAlphaF(static_cast<float>(shadow.alphaF() / rings));
        painter.setBrush(c);
        const QRectF r =
            capsule.translated(0, 4).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2);
        painter.drawRoundedRect(r, radius + grow / 2, radius + grow / 2);
    }

    painter.setBrush(mix(off.fill, on.fill, t));
    painter.setPen(
        QPen(mix(off.outline, on.outline, t), mix(off.outlineWidth, on.outlineWidth, t)));
    painter.drawRoundedRect(capsule, radius, radius);

    // The label colour switches half way instead of being mixed, so it does not pass through grey
    // between white and black.
    const QColor label = t >= 0.5 ? on.label : off.label;
    const double symbol = mix(off.symbolSize, on.symbolSize, t);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(static_cast<int>(std::lround(mix(off.captionSize, on.captionSize, t))));
    const QFontMetricsF metrics(font);
    const QString text = caption(edge);
    const double textWidth = metrics.horizontalAdvance(text);
    QRectF symbolRect;
    QRectF textRect;
    if (edge == DockEdge::bottom) {
        // Symbol and caption are centred as one row: a symbol of 20 and a caption 80 wide make
        // 110, starting 55 left of the centre.
        const double width = symbol + 10 + textWidth;
        const double x = capsule.center().x() - width / 2;
        symbolRect = QRectF(x, capsule.center().y() - symbol / 2, symbol, symbol);
        textRect = QRectF(x + symbol + 10, capsule.top(), textWidth, capsule.height());
    } else {
        const double height = symbol + 8 + metrics.height();
        const double y = capsule.center().y() - height / 2;
        symbolRect = QRectF(capsule.center().x() - symbol / 2, y, symbol, symbol);
        // The extra 20 on each side leaves room for a caption wider than the capsule.
        textRect =
            QRectF(capsule.left() - 20, y + symbol + 8, capsule.width() + 40, metrics.height());
    }
    SymbolIcons::paint(painter, symbolRect, symbolName(edge), label);
    painter.setFont(font);
    painter.setPen(label);
    painter.drawText(textRect, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace tandle
