#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/popover/RowPresentation.h"

#include <QImage>
#include <QWidget>

namespace tandle {

class HistoryRowActions;
class ThemePalette;

// The row's 18-point header, painted from its presentation: the star (or the pick checkbox),
// the source line, the ellipsis button while hovered and the Ctrl+number hint.
class HistoryRowHeader final : public QWidget {
public:
    static constexpr int height = 18;
    static constexpr int minHintWidth = 20;

    HistoryRowHeader(HistoryRowActions& actions, QWidget* parent = nullptr);
    void setRow(const ClipboardItem& item, const RowPresentation& row, const ThemePalette& palette,
                const QImage& appIcon);

    // Hit areas, in the header's coordinates.
    QRect leadingRect() const;  // the star or the checkbox
    QRect ellipsisRect() const; // empty while the ellipsis is not shown
    QRect trailingRect() const;
    // The hint's frame: 20 points, or the width of the desktop's wording when wider.
    int hintWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintLeading(class QPainter& painter);
    void paintInfoLine(class QPainter& painter);
    void paintEllipsis(class QPainter& painter);

    HistoryRowActions& actions_;
    ClipboardItem item_;
    RowPresentation row_;
    QColor accent_, favorite_, surface_, border_;
    QImage appIcon_;
};

} // namespace tandle
