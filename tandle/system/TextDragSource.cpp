/*
 * Builds what a drag of a text row carries: its MIME data and a small picture of the text.
 * makeDrag first offers a truncated item to largeStore; if that returns a future, the drag starts
 * at once and LateTextMimeData waits for the text only when a target asks for it. Otherwise
 * textToDrag fetches the text synchronously and it goes into an ordinary QMimeData. Both routes
 * draw their card with makeDragImage.
 */
#include "tandle/system/TextDragSource.h"

#include "core/support/Unicode.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <chrono>

namespace tandle {

// The lookup runs on the calling thread. When it finds nothing the row's own text is used, so the
// result can still be the cut text.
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
    // The first request waits and stores its answer in read_, and later ones return that same
    // answer. After a timeout the fallback therefore stays, even if the read finishes later.
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != QStringLiteral("text/plain"))
            return {};
        if (!read_) {
            waitWithoutHoldingTheMainThread();
            // Set before the future is looked at, so a timeout, an empty result and a broken
            // promise all end with the fallback.
            read_ = fallback_;
            try {
                // Asked again because the wait may have ended by timeout, when get() would block,
                // or because there is no future at all.
                if (isReady())
                    if (const auto& text = text_.get())
                        read_ = QString::fromStdString(*text);
            } catch (const std::future_error&) { // the read never ran
            }
        }
        return *read_;
    }

private:
    bool isReady() const {
        return text_.valid() &&
               text_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    // The drop asks on the main thread: its events (the drag, painting, the answers of other
    // reads) go on being served while the read ends, as they would in the drag's own loop.
    void waitWithoutHoldingTheMainThread() const {
        if (isReady() || !text_.valid())
            return;
        // A std::shared_future has no signal to connect to, so a timer polls it every 10 ms and
        // leaves the loop once it is ready or 30000 ms have passed. The lambda borrows these
        // locals, which outlive exec().
        QEventLoop loop;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        poll.setInterval(pollInterval);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (isReady() || waited.hasExpired(std::chrono::milliseconds(patience).count()))
                loop.quit();
        });
        poll.start();
        loop.exec();
    }

    static constexpr auto pollInterval = std::chrono::milliseconds(10);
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
    // The row's text is required here because it serves as both card and fallback. If largeStore
    // returns nothing, control drops to the synchronous route below.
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
    // Without a row text the card gets only a prefix of the dragged text, since makeDragImage
    // splits everything it is given.
    const QString card = text ? *text
                              : QString::fromStdString(unicode::graphemePrefix(
                                    dragged->toStdString(), cardCharacters));
    payload.image = makeDragImage(card, palette(), devicePixelRatioF());
    payload.frame = cardSize;
    return payload;
}

QImage TextDragSource::makeDragImage(const QString& cardText, const QPalette& palette,
                                     qreal ratio) {
    // Sized in device pixels: ratio 2 gives 440 × 120. The ratio is set on the image before the
    // painter opens, so drawing below stays in 220 × 60 coordinates.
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
    // The inner area runs from y 8 to 52. With a line spacing of 15, lines start at 8, 23 and 38,
    // and 53 ends the loop; the clip trims what the last one draws below 52.
    for (const QString& paragraph : cardText.split(u'\n')) {
        if (y >= inner.bottom())
            break;
        const QString line = metrics.elidedText(paragraph, Qt::ElideRight, inner.width());
        // drawText takes the baseline at a point, hence the ascent added to the line's top.
        painter.drawText(QPointF(inner.left(), y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
    return image;
}

} // namespace tandle
