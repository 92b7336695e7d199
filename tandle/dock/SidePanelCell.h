#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/dock/SidePanelCellStyle.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tandle {

class Executor;
class LineLimitedLabel;
class ThumbnailCache;

// What rows and cards need beyond their item; the hooks may be left empty.
struct SidePanelCellServices {
    Executor& executor;
    ThumbnailCache& thumbnails;
    std::function<std::optional<std::filesystem::path>(const ClipboardItem&)> imageURL;
    std::function<QImage(const ClipboardItem&)> appIcon;   // null image: none
    std::function<QString(const ClipboardItem&)> timeText; // "5 min ago"
    // The lines under the content block (missing-file badge, action line, tag chip).
    std::function<void(QBoxLayout&, const ClipboardItem&)> addBelowContent;
};

// What a cell's pointer and hover buttons do; set by the list.
struct SidePanelCellActions {
    std::function<void(bool entered)> hover;
    std::function<void()> tap;
    std::function<void()> toggleFavorite;
    std::function<void()> preview;
    std::function<void()> remove;
    std::function<void(QPoint global)> contextMenu; // the row menu
};

// One item of the dock: a row of the vertical list or a fixed 190 × 105 card of the bottom
// strip. The header line (staging mark or Ctrl+digit badge, source, time, hover buttons or
// favourite star), the content block by kind, and the lines below it, on a rounded fill whose
// colour and border follow the flags. The flags change without rebuilding the cell.
class SidePanelCell : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize cardSize{190, 105};

    SidePanelCell(SidePanelCellForm form, const ClipboardItem& item, SidePanelCellFlags flags,
                  QString theme, bool showTimestamps, SidePanelCellServices& services,
                  SidePanelCellActions actions, QWidget* parent = nullptr);

    void setFlags(const SidePanelCellFlags& flags);
    // The time text again, against the clock of now.
    void refreshTime();
    const SidePanelCellFlags& flags() const { return flags_; }
    const ClipboardItem& item() const { return item_; }
    SidePanelCellForm form() const { return form_; }
    SidePanelContent content() const { return content_; }
    SidePanelLead lead() const { return sidePanelLead(flags_); }
    SidePanelTrailing trailing() const { return sidePanelTrailing(item_, flags_.hovered); }
    QColor fillColor() const;
    SidePanelStroke border() const;
    // A square of `side` at the trailing end of the header line, where the star and the hover
    // buttons go.
    QRect headerTrailingFrame(int side) const;

    // The header's pieces, for the tests.
    QLabel& sourceLabel() const { return *source_; }
    QLabel* timeLabel() const { return time_; }
    QLabel& badgeLabel() const { return *badge_; }
    // Null until the cell is first hovered.
    QWidget* hoverButtons() const { return hoverButtons_; }
    QLabel& favoriteStar() const { return *star_; }
    LineLimitedLabel* textLabel() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildHeader(QBoxLayout& column);
    void buildContent(QBoxLayout& column);
    // The text of the content block in `font`, cut at the lines the block allows.
    LineLimitedLabel* contentText(const QFont& font);
    QToolButton* hoverButton(const QString& symbol, const QColor& color,
                             const std::function<void()>& action);
    void buildHoverButtons();
    void syncHeader();

    SidePanelCellForm form_;
    ClipboardItem item_;
    SidePanelCellFlags flags_;
    QString theme_;
    bool showTimestamps_;
    SidePanelCellServices& services_;
    SidePanelCellActions actions_;
    SidePanelContent content_ = SidePanelContent::none;
    QLabel* mark_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* source_ = nullptr;
    QLabel* time_ = nullptr;
    QHBoxLayout* header_ = nullptr;
    QWidget* hoverButtons_ = nullptr;
    QLabel* star_ = nullptr;
    LineLimitedLabel* text_ = nullptr;
};

} // namespace tandle
