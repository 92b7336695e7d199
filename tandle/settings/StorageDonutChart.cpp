/*
 * Draws how a storage total splits into three byte groups, as a ring with the total in the middle.
 * setBreakdown() stores the figures and starts an animation; each tick mixes the ring last drawn
 * with the ring that segments() derives, and asks for a repaint. paintEvent() reads only that
 * mixed state for the arcs, while the total in the centre comes straight from the new figures and
 * so changes at once.
 */
#include "tandle/settings/StorageDonutChart.h"

#include "tandle/look/Motion.h"
#include "tandle/settings/SettingsForm.h"
#include "tandle/settings/StorageTexts.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace tandle {

const QColor StorageDonutChart::imagesColor{0, 122, 255};
const QColor StorageDonutChart::databaseColor{255, 149, 0};
const QColor StorageDonutChart::otherColor{175, 82, 222};

// Each segment starts where the shares before it end: 600, 300 and 100 of 1000 bytes give 0–0.6,
// 0.6–0.9 and 0.9–1. A group without bytes keeps the empty {0, 0}, and so does every group when
// the total is below 1, which also avoids a division by zero.
StorageDonutChart::Segments StorageDonutChart::segments(const StorageBreakdown& breakdown) {
    const std::int64_t total = breakdown.totalBytes();
    Segments result{};
    if (total < 1)
        return result;
    const double a = double(breakdown.imageBytes) / double(total);
    const double b = double(breakdown.databaseBytes) / double(total);
    const double c = double(breakdown.metadataBytes) / double(total);
    if (a > 0)
        result[0] = {0, a};
    // Rounding can carry a + b just past 1, so the end is capped to keep the arc within one turn.
    if (b > 0)
        result[1] = {a, std::min(a + b, 1.0)};
    if (c > 0)
        result[2] = {a + b, 1};
    return result;
}

StorageDonutChart::StorageDonutChart(QWidget* parent)
    : QWidget(parent), animation_(new QVariantAnimation(this)) {
    setFixedSize(side, side);
    const MotionCurve curve = motions::storageLegend();
    animation_->setDuration(int(curve.seconds() * 1000));
    animation_->setEasingCurve(easingCurveOf(curve));
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    // Both ends move linearly in t, so a group that vanishes slides back to twelve o'clock as it
    // shrinks: from 0.6–0.9 it stands at 0.3–0.45 when t is 0.5.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        const Segments target = segments(breakdown_);
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            shown_[i].from = from_[i].from + (target[i].from - from_[i].from) * t;
            shown_[i].to = from_[i].to + (target[i].to - from_[i].to) * t;
        }
        update();
    });
}

StorageDonutChart::~StorageDonutChart() = default;

// Easing starts from what is on screen, so figures that arrive in mid-animation cause no jump. The
// stop() is needed because start() does nothing on a running animation.
void StorageDonutChart::setBreakdown(const StorageBreakdown& breakdown) {
    breakdown_ = breakdown;
    from_ = shown_;
    animation_->stop();
    animation_->start();
    update();
}

QString StorageDonutChart::centreText() const {
    return storage_texts::sizeText(breakdown_.totalBytes());
}

void StorageDonutChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the path lies half a line width, 7 px, inside the widget
    // and the stroke just reaches the edge.
    const double inset = lineWidth / 2;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);

    QColor track = settings_form::secondary(*this);
    track.setAlphaF(0.15f);
    painter.setPen(QPen(track, lineWidth));
    painter.drawEllipse(ring);

    // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
    const QColor colours[] = {imagesColor, databaseColor, otherColor};
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (!shown_[i].drawn())
            continue;
        QPen pen(colours[i], lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        // Twelve o'clock is 90 degrees and a negative span runs clockwise. For 0.6–0.9 the start
        // is (90 - 216) * 16 = -2016 and the span -1728.
        const int start = int(std::lround((90 - shown_[i].from * 360) * 16));
        const int span = -int(std::lround((shown_[i].to - shown_[i].from) * 360 * 16));
        painter.drawArc(ring, start, span);
    }

    // The total on one line, shrinking to 65 % to fit, and the caption under it.
    const QRectF centre = QRectF(rect()).adjusted(8 + lineWidth, 0, -8 - lineWidth, 0);
    QFont total = font();
    total.setBold(true);
    int pixels = 13;
    total.setPixelSize(pixels);
    const QString text = centreText();
    // The text has 104 - 2 * 22 = 60 px. Shrinking ends at 9 px even if it is still wider.
    while (pixels > 9 && QFontMetricsF(total).horizontalAdvance(text) > centre.width()) {
        total.setPixelSize(--pixels);
    }
    QFont caption = font();
    caption.setPixelSize(9);
    caption.setWeight(QFont::Medium);
    const double totalHeight = QFontMetricsF(total).height();
    const double captionHeight = QFontMetricsF(caption).height();
    const double top = centre.center().y() - (totalHeight + 2 + captionHeight) / 2;

    painter.setPen(settings_form::primary(*this));
    painter.setFont(total);
    painter.drawText(QRectF(0, top, width(), totalHeight), Qt::AlignCenter, text);
    painter.setPen(settings_form::secondary(*this));
    painter.setFont(caption);
    painter.drawText(QRectF(0, top + totalHeight + 2, width(), captionHeight), Qt::AlignCenter,
                     QStringLiteral("Tandle Storage"));
}

} // namespace tandle
