#include "tandle/system/TextDragSource.h"

#include "core/support/Unicode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <chrono>

namespace tandle {

std::optional<QString> TextDragSource::textToDrag() const {
    if (item && item->isTextTruncated && store)
        if (const auto full = store(*item))
            return QString::fromStdString(*full);
    return text;
}

namespace {

class LateTextMimeData final : public QMimeData {
public:
    // Longest wait of a drop for the text; a read that takes longer drops the row's text.
    static constexpr auto patience = std::chrono::seconds(30);

    LateTextMimeData(std::shared_future<std::optional<std::string>> text, QString fallback)
        : text_(std::move(text)), fallback_(std::move(fallback)) {}

    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != QStringLiteral("text/plain"))
            return {};
        if (!read_) {
            read_ = fallback_;
            try {
                if (text_.wait_for(patience) == std::future_status::ready)
                    if (const auto& text = text_.get())
                        read_ = QString::fromStdString(*text);
            } catch (const std::future_error&) { // the read never ran
            }
        }
        return *read_;
    }

private:
    std::shared_future<std::optional<std::string>> text_;
    QString fallback_;
    mutable std::optional<QString> read_;
};

} // namespace

std::unique_ptr<QMimeData> lateTextMimeData(std::shared_future<std::optional<std::string>> text,
                                            QString fallback) {
    return std::make_unique<LateTextMimeData>(std::move(text), std::move(fallback));
}

std::optional<DragPayload> TextDragSource::makeDrag() {
    if (item && item->isTextTruncated && largeStore && text && !text->isEmpty())
        if (auto late = largeStore(*item)) {
            DragPayload payload;
            payload.mimeData = lateTextMimeData(std::move(*late), *text);
            payload.image = makeDragImage(*text, palette(), devicePixelRatioF());
            payload.frame = cardSize;
            return payload;
        }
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
