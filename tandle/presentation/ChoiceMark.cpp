/*
 * Keeps a spinner capsule on top of a row that may move, change or leave the view. Both mark() and
 * the spinner's clock lead to follow(), which asks the place function afresh where the row is and
 * then moves, shows or hides the mark.
 */
#include "tandle/presentation/ChoiceMark.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tandle {

// A frame only partly in view gives none: in a viewport 100 high, a frame 18 high starting at 90
// reaches past the edge. `host` must be `inside` itself or one of its ancestors, as mapTo
// requires.
std::optional<QRect> frameWithin(const QWidget& inside, const QRect& frame, const QWidget& host) {
    if (!inside.isVisible() || !inside.rect().contains(frame))
        return std::nullopt;
    return QRect(inside.mapTo(&host, frame.topLeft()), frame.size());
}

ChoiceMark::ChoiceMark(QWidget& host, Place place, std::function<ThemePalette()> palette)
    : QWidget(&host), place_(std::move(place)), palette_(std::move(palette)),
      clock_(this, [this] { follow(); }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void ChoiceMark::mark(const std::optional<Uuid>& item) {
    item_ = item;
    clock_.setRunning(item.has_value());
    follow();
}

void ChoiceMark::follow() {
    const std::optional<QRect> frame = item_ ? place_(*item_) : std::nullopt;
    // Only the widget hides here. The item and the clock stay as they are, so a later turn brings
    // the mark back once its row is in view again.
    if (!frame) {
        hide();
        return;
    }
    setGeometry(*frame);
    // Above the rows, also those built after it.
    raise();
    show();
    update();
}

void ChoiceMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = palette_();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(box.width(), box.height()) / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(box, radius, radius);
    // Opaque, so what the row drew beneath (its shortcut hint, a star) does not show through.
    QColor fill = palette.surface();
    fill.setAlphaF(1.0f);
    painter.fillPath(capsule, fill);
    painter.setPen(QPen(palette.border(), 0.5));
    painter.drawPath(capsule);
    // Leaves 2 around the spinner: a mark 18 square has a box of 17, a radius of 8.5 and a spinner
    // of 13.
    const double side = std::min(box.width(), box.height()) - 4;
    BusySpinner::paint(painter, box.center(), side, clock_.step(), palette.accent());
}

} // namespace tandle
