/*
 * Paints an image, or a placeholder while there is none, in a widget that fixes its own height
 * from its current width. The setters store new state and then refresh what depends on it. The
 * spinner clock follows showsSpinner(), and fitHeight() asks heightForWidth(), which measures the
 * same pictureRect() that paintEvent draws into, so the frame and the picture agree.
 */
#include "tandle/spotlight/SpotlightInspectorPicture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tandle {

SpotlightInspectorPicture::SpotlightInspectorPicture(QWidget* parent)
    : QWidget(parent), spinner_(this, [this] { update(); }) {
    setObjectName(QStringLiteral("inspectorPicture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(placeholderHeight);
    // loading_ starts true and there is no image yet, so this asks the clock to run from
    // construction on.
    syncSpinner();
}

void SpotlightInspectorPicture::setImage(const QImage& image) {
    image_ = image;
    syncSpinner();
    fitHeight();
    update();
}

void SpotlightInspectorPicture::setHeightLimit(int limit) {
    if (limit == heightLimit_)
        return;
    heightLimit_ = limit;
    fitHeight();
    update();
}

void SpotlightInspectorPicture::fitHeight() {
    const int height = heightForWidth(width());
    // setFixedHeight can bring another resizeEvent and so lead back here. At an unchanged width
    // the second pass computes the same height and stops. The minimum is compared too, because the
    // height may match by chance before it has been fixed.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

void SpotlightInspectorPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The picture's height follows the width it is given.
    fitHeight();
}

void SpotlightInspectorPicture::setLoading(bool loading) {
    loading_ = loading;
    syncSpinner();
    update();
}

void SpotlightInspectorPicture::syncSpinner() {
    spinner_.setRunning(showsSpinner());
}

QRectF SpotlightInspectorPicture::pictureRect(int width) const {
    if (image_.isNull() || width <= 0)
        return {};
    const QSizeF natural = image_.deviceIndependentSize();
    // Fitted whole into the width and at most the maximum height, then centred.
    const QSizeF fitted =
        natural.scaled(QSizeF(width, limit(maxPictureHeight)), Qt::KeepAspectRatio);
    // An 800 by 600 picture in a width of 400 under the default limit becomes 320 by 240 at x 40.
    // A small picture is enlarged: 100 by 50 in a width of 300 becomes 300 by 150.
    return {(width - fitted.width()) / 2, 0, fitted.width(), fitted.height()};
}

int SpotlightInspectorPicture::heightForWidth(int width) const {
    if (image_.isNull())
        return limit(placeholderHeight);
    // Rounded up so that a fractional height is not cut off. The floor of 1 covers a width of 0,
    // where pictureRect() is empty.
    return std::max(1, int(std::ceil(pictureRect(width).height())));
}

QSize SpotlightInspectorPicture::sizeHint() const {
    const int width = std::max(this->width(), 300);
    return {width, heightForWidth(width)};
}

void SpotlightInspectorPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    QPainterPath frame;
    frame.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(frame, QColor(0, 0, 0, int(255 * 0.04)));
    if (image_.isNull()) {
        if (!showsSpinner())
            return;
        // A spinner at 0.8 of its usual size.
        BusySpinner::paint(painter, bounds.center(), spinnerSide, spinner_.step(),
                           palette().color(QPalette::WindowText));
        return;
    }
    painter.save();
    painter.setClipPath(frame);
    painter.drawImage(pictureRect(width()), image_);
    // Drops the clip, so the outline below is not cut by the frame's edge.
    painter.restore();
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.12f);
    painter.setPen(QPen(outline, 1));
    // The half-pixel inset keeps the 1-wide pen inside the widget; centred on the very edge, half
    // of it would be lost.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

} // namespace tandle
