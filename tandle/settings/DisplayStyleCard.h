#pragma once

#include "core/model/DisplayStyle.h"

#include <QAbstractButton>

namespace tandle {

class DisplayStyleMiniScreen;

// One card of the Shortcuts page's display-style grid: the style's miniature, a check mark (or
// an empty circle) with the title, and the subtitle, on a rounded card that takes the accent
// while its style is the chosen one.
class DisplayStyleCard final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int padding = 8;
    static constexpr int height = 108;

    explicit DisplayStyleCard(DisplayStyle style, QWidget* parent = nullptr);

    DisplayStyle style() const { return style_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    DisplayStyleMiniScreen& miniature() const { return *miniature_; }

    static QString title(DisplayStyle style);
    static QString subtitle(DisplayStyle style);

    QSize sizeHint() const override { return QSize(200, height); }
    QSize minimumSizeHint() const override { return QSize(10 + 2 * padding, height); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DisplayStyle style_;
    bool selected_ = false;
    DisplayStyleMiniScreen* miniature_;
};

} // namespace tandle
