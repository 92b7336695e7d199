#pragma once

#include <QAbstractButton>

namespace tandle {

// A key hint of the compact list's footer: the key in a small rounded cap, then its label. As
// a hint it only shows; as a staging button a click runs it. Never takes the keyboard.
class InlineFooterHint : public QAbstractButton {
    Q_OBJECT
public:
    // `key` in the product's glyph form ("⌘S"); it is shown in the desktop's form.
    InlineFooterHint(const QString& key, const QString& label, bool clickable,
                     QWidget* parent = nullptr);

    QString keyText() const { return key_; }
    QString label() const { return label_; }
    bool isClickable() const { return clickable_; }
    QSize sizeHint() const override;
    // The footer leaves out a hint it has no room for rather than grow.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont keyFont() const;
    QFont labelFont() const;

    QString key_;
    QString label_;
    bool clickable_;
};

} // namespace tandle
