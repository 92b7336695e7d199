#pragma once

#include <QColor>
#include <QWidget>

namespace tandle {

// The numbers 1 to `count` beside the preview pane's text, right-aligned, one on each line of
// the text, `pitch` apart. Only the numbers in view are drawn.
class SpotlightLineGutter : public QWidget {
    Q_OBJECT
public:
    SpotlightLineGutter(int count, qreal pitch, QColor ink, QWidget* parent = nullptr);

    int count() const { return count_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    qreal pitch_;
    QColor ink_;
};

} // namespace tandle
