#pragma once

#include <QColor>
#include <QWidget>

namespace tandle {

// A permission's state: a dot and a short text in the state colour on a capsule of the same
// colour at low opacity.
class StatusPill final : public QWidget {
    Q_OBJECT
public:
    static QColor granted() { return QColor(0x34, 0xC7, 0x59); }
    static QColor required() { return QColor(0xFF, 0x95, 0x00); }

    explicit StatusPill(QWidget* parent = nullptr);

    void setState(const QString& text, const QColor& color);
    QString text() const { return text_; }
    QColor color() const { return color_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    QString text_;
    QColor color_;
};

} // namespace tandle
