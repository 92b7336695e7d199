#pragma once

#include "core/support/Date.h"
#include "tandle/popover/PopoverLayoutRules.h"
#include "tandle/popover/PopoverState.h"
#include "tandle/popover/ScreenshotAccessBanner.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace tandle {

class HistoryRowActions;
class PopoverHeader;
class PopoverHistoryList;
class TransformPopover;
class UserDefaults;
struct RowEnvironment;

// The pieces other parts of the popover draw; each builds its widget once, and the layout
// shows it while its condition holds. An absent piece leaves its place empty.
struct PopoverPieces {
    using Factory = std::function<QWidget*(QWidget* parent)>;
    Factory categoryBar;
    Factory tagBar;
    Factory noteComposer;
    Factory emptyState;
    Factory stackCancelBanner;
    Factory stackBar;
    Factory bottomToolbar;
};

struct PopoverLayoutServices {
    RowEnvironment& env;
    UserDefaults& defaults;
    ScreenshotIntake intake;
    // Whether the screenshot folder is reachable now.
    std::function<bool()> hasScreenshotAccess;
    std::function<Date()> now;
    PopoverPieces pieces;
};

// The popover's 350 × 420 body: the theme background clipped to rounded corners, and the column
// from the drag strip to the toolbar, each piece shown while its condition holds.
class PopoverLayout final : public QWidget {
public:
    explicit PopoverLayout(PopoverLayoutServices services, QWidget* parent = nullptr);
    ~PopoverLayout() override;

    // Redraws from the popover's state; called on every change.
    void refresh();
    std::vector<PopoverPiece> shownPieces() const { return pieces_; }
    QWidget* piece(PopoverPiece piece) const;
    PopoverHeader* header() const { return header_; }
    PopoverHistoryList* historyList() const { return list_; }
    TransformPopover* transformPopover() const { return transform_; }
    // The preview follows the highlight while it is open.
    void followHighlight(const std::optional<Uuid>& newID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void placeTransformPopover();
    void watchWindow(QWidget* window);
    ThemePalette palette() const;

    PopoverLayoutServices services_;
    HistoryRowActions& actions_;
    PopoverHeader* header_ = nullptr;
    PopoverHistoryList* list_ = nullptr;
    ScreenshotAccessBanner* banner_ = nullptr;
    TransformPopover* transform_ = nullptr;
    std::map<PopoverPiece, QWidget*> widgets_;
    std::vector<PopoverPiece> pieces_;
    std::optional<Uuid> lastSelectedID_;
    // What the rows were last drawn from, to tell a move of the highlight from other changes.
    std::optional<PopoverState> drawnState_;
    QColor drawnBackground_;
    QWidget* watchedWindow_ = nullptr;
    struct Connections;
    std::unique_ptr<Connections> connections_;
};

} // namespace tandle
