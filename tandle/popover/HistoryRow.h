#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/popover/RowContent.h"
#include "tandle/popover/RowPresentation.h"

#include <QWidget>

namespace tandle {

class HistoryRowHeader;
class ThemePalette;

// One history row: a rounded card with its header, preview, missing-file notice and action
// line. It keeps no state: the list hands it the item and its presentation on every change.
class HistoryRow final : public QWidget {
public:
    HistoryRow(RowEnvironment& env, QWidget* parent = nullptr);

    void setRow(const ClipboardItem& item, int number, const RowPresentation& row,
                const ThemePalette& palette);
    const ClipboardItem& item() const { return item_; }
    int number() const { return number_; }
    const RowPresentation& presentation() const { return row_; }
    HistoryRowHeader* header() const { return header_; }
    QWidget* preview() const { return preview_; }
    const RowColors& colors() const { return colors_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void rebuildBody();

    RowEnvironment& env_;
    ClipboardItem item_;
    int number_ = 0;
    RowPresentation row_;
    RowColors colors_;
    HistoryRowHeader* header_;
    QWidget* body_ = nullptr;
    QWidget* preview_ = nullptr;
    bool built_ = false;
};

} // namespace tandle
