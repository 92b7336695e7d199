#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/look/ThemePalette.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tandle {

class InlineCaretModel;
class ThumbnailViewSource;

// One row of the compact list: the leading badge (the ⌘-number hint, or the staging position),
// a one-line summary by kind, the favourite star and the Return glyph on the highlighted row.
// A click goes to `onTap`; a secondary click opens the row's menu. Paints only: an image row's
// thumbnail comes from `thumbnails`, which loads it in the background and asks for a repaint.
class InlineRowView : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        ClipboardItem item;
        int index = 1; // counted from 1
        bool isSelected = false;
        bool isStaged = false;
        std::optional<int> stagingPosition; // counted from 1
    };

    InlineRowView(InlineCaretModel& model, ThumbnailViewSource& thumbnails, Fields fields,
                  QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    void setFields(Fields fields);
    bool isHovered() const { return hovered_; }
    // What a click does; the list sets it.
    std::function<void(const ClipboardItem&)> onTap;

    QSize sizeHint() const override;
    // A square of `side` at the row's trailing end, where it draws its Return glyph and star.
    QRect trailingFrame(int side) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ThemePalette themePalette() const;
    double paintBadge(QPainter& p, const ThemePalette& palette, double x);
    void paintContent(QPainter& p, const ThemePalette& palette, QRectF area);

    InlineCaretModel& model_;
    ThumbnailViewSource& thumbnails_;
    Fields fields_;
    bool hovered_ = false;
};

} // namespace tandle
