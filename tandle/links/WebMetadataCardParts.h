/*
 * Draws the small pieces of a link card: a label that shortens its text, a site icon with a globe
 * as fallback, and a picture that sets its own height. Each piece keeps the last value it was
 * given, so it can draw itself again without asking its owner. The label and the picture also work
 * out their content anew on a resize, because both depend on the width the layout grants them.
 */
#pragma once

#include "tandle/look/SymbolIcons.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

// The small drawn pieces of the link card.
namespace tandle::card_parts {

inline constexpr int maxImageHeight = 280;

inline QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// A one-line label that shortens its text in the middle to the width it gets.
class ElidedLabel : public QLabel {
public:
    void setFullText(const QString& text) {
        full_ = text;
        elide();
    }
    // QLabel's own minimum would follow the text it shows and keep the card from narrowing; 20
    // pixels lets the layout squeeze it.
    QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }
    // Measured from the full text, so a shortened label still asks for the width it needs to show
    // everything.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width())); }
    QString full_;
};

// The site's icon, else the globe on a faint accent circle.
class CardIcon : public QWidget {
public:
    // The widget has one spare pixel on each side: a size of 20 gives 22 × 22, with the icon from
    // 1 to 21 and the globe's circle filling all 22.
    explicit CardIcon(int size) : size_(size) { setFixedSize(size + 2, size + 2); }
    void set(const QImage& icon, const QColor& accent) {
        icon_ = icon;
        accent_ = accent;
        update();
    }
    bool showsGlobe() const { return icon_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        if (!icon_.isNull()) {
            const QRectF frame(1, 1, size_, size_);
            QPainterPath clip;
            clip.addRoundedRect(frame, 4, 4);
            painter.setClipPath(clip);
            // Small icons are scaled up as well as large ones down: 32 × 16 in a frame of 20
            // becomes 20 × 10, centred with its top at 6.
            const QSizeF fitted = QSizeF(icon_.size()).scaled(frame.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), fitted);
            target.moveCenter(frame.center());
            painter.drawImage(target, icon_);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(accent_, 0.12));
        painter.drawEllipse(QRectF(rect()));
        const double glyph = size_ * 0.65;
        QRectF symbol(0, 0, glyph, glyph);
        symbol.moveCenter(QRectF(rect()).center());
        SymbolIcons::paint(painter, symbol, QStringLiteral("globe"), accent_);
    }

private:
    int size_;
    QImage icon_;
    QColor accent_;
};

// The page's main picture: as wide as the card, its aspect kept, at most `maxHeight` high.
class HeroImage : public QWidget {
public:
    // `leading` puts a narrower picture at the leading edge instead of the middle.
    explicit HeroImage(int maxHeight = maxImageHeight, bool leading = false)
        : maxHeight_(maxHeight), leading_(leading) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void set(const QImage& image, const QColor& edge) {
        image_ = image;
        edge_ = edge;
        // A new picture need not cause a resize, so the height is set from the present width at
        // once.
        setFixedHeight(heightForWidth(std::max(width(), 1)));
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // A 1200 × 600 picture at width 400 is 200 high; a 600 × 1200 one meets the limit of 280 and
    // is drawn 140 wide.
    int heightForWidth(int width) const override {
        if (image_.isNull() || image_.width() == 0)
            return 0;
        const QSizeF fitted = fittedSize(width);
        return int(std::ceil(fitted.height()));
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    // The height follows the width it is given, whatever layout holds the card.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int wanted = heightForWidth(width());
        // Setting the height can bring another resize; since the height depends on the width
        // alone, the second pass finds it equal and stops.
        if (wanted != height())
            setFixedHeight(wanted);
    }

    void paintEvent(QPaintEvent*) override {
        if (image_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QRectF target(QPointF(), fittedSize(width()));
        target.moveCenter(QRectF(rect()).center());
        target.moveTop(0);
        if (leading_)
            target.moveLeft(0);
        QPainterPath clip;
        clip.addRoundedRect(target, 8, 8);
        painter.setClipPath(clip);
        painter.drawImage(target, image_);
        painter.setClipping(false);
        painter.setPen(QPen(edge_, 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-pixel line wholly inside the picture's border.
        painter.drawRoundedRect(target.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QSizeF fittedSize(int width) const {
        return QSizeF(image_.size()).scaled(QSizeF(width, maxHeight_), Qt::KeepAspectRatio);
    }
    int maxHeight_;
    bool leading_;
    QImage image_;
    QColor edge_;
};

} // namespace tandle::card_parts
