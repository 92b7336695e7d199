#include "tandle/system/TextDragSource.h"

#include "core/support/Unicode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tandle {

std::optional<QString> TextDragSource::textToDrag() const {
    if (item && item->isTextTruncated && store)
        if (const auto full = store(*item))
            return QString::fromStdString(*full);
    return text;
}

std::optional<DragPayload> TextDragSource::makeDrag() {
    const auto dragged = textToDrag();
    if (!dragged || dragged->isEmpty())
        return std::nullopt;
    DragPayload payload;
    payload.mimeData = std::make_unique<QMimeData>();
    payload.mimeData->setText(*dragged);
    const QString card = text ? *text
                              : QString::fromStdString(unicode::graphemePrefix(
                                    dragged->toStdString(), cardCharacters));
    payload.image = makeDragImage(card, palette(), devicePixelRatioF());
    payload.frame = cardSize;
    return payload;
}

QImage TextDragSource::makeDragImage(const QString& cardText, const QPalette& palette,
                                     qreal ratio) {
    QImage image(cardSize * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(QPointF(0, 0), QSizeF(cardSize));
    QPainterPath rounded;
    rounded.addRoundedRect(card, cardCornerRadius, cardCornerRadius);
    painter.fillPath(rounded, palette.color(QPalette::Window));

    QFont font;
    font.setPixelSize(cardFontPixels);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::WindowText));
    const QRectF inner = card.adjusted(cardInset, cardInset, -cardInset, -cardInset);
    painter.setClipRect(inner);
    const QFontMetricsF metrics(font);
    double y = inner.top();
    for (const QString& paragraph : cardText.split(u'\n')) {
        if (y >= inner.bottom())
            break;
        const QString line = metrics.elidedText(paragraph, Qt::ElideRight, inner.width());
        painter.drawText(QPointF(inner.left(), y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
    return image;
}

} // namespace tandle
