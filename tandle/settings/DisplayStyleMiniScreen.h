#pragma once

#include "core/model/DisplayStyle.h"

#include <QWidget>

class QPainter;

namespace tandle {

// The small picture of a screen on a display-style card: where and how the history opens in
// that style, drawn in the primary and accent colours. Selected, the key parts take the accent.
// Only the popover and compact pictures exist; other styles show the bare screen.
class DisplayStyleMiniScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameHeight = 56;
    static constexpr int screenHeight = 52;

    DisplayStyleMiniScreen(DisplayStyle style, bool isSelected, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    DisplayStyle style() const { return style_; }

    // Draws the picture centred in `area` (56 high on the card).
    static void paint(QPainter& painter, const QRectF& area, DisplayStyle style, bool isSelected,
                      const QColor& primary, const QColor& accent);

    QSize sizeHint() const override { return QSize(120, frameHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DisplayStyle style_;
    bool selected_;
};

} // namespace tandle
