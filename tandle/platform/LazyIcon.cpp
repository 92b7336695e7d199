#include "tandle/platform/LazyIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace tandle {

namespace {

// Forwards everything to the icon of the file, made on the first call that needs it.
class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(QString path) : path_(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // QIcon::paint has placed `rect` already; painting through it again would place the
        // picture a second time. The file's own engine draws its pixmap for the device's
        // pixel ratio into the rectangle, and so does this.
        const qreal ratio =
            painter->device() ? painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, icon().pixmap(rect.size(), ratio, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon_ ? icon_->isNull() : !QFile::exists(path_); }
    QString key() const override { return QStringLiteral("tandle-lazy"); }
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    QIcon& icon() {
        if (!icon_)
            icon_.emplace(path_);
        return *icon_;
    }

    QString path_;
    std::optional<QIcon> icon_;
};

} // namespace

QIcon lazyIcon(const QString& path) {
    return QIcon(new LazyIconEngine(path));
}

} // namespace tandle
