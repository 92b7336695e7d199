#pragma once

#include "core/support/Published.h"
#include "tandle/shell/DockEdge.h"

#include <QWidget>

#include <memory>
#include <optional>

class QPropertyAnimation;
class QScreen;

namespace tandle {

class DockSnapOverlayView;

// The click-through panel over a whole screen that shows the dock's drop targets while the dock
// is dragged. Made on first use and kept; between drags it is hidden. Main thread only.
class DockSnapOverlayController {
public:
    static constexpr int fadeMilliseconds = 150;

    DockSnapOverlayController();
    ~DockSnapOverlayController();
    DockSnapOverlayController(const DockSnapOverlayController&) = delete;
    DockSnapOverlayController& operator=(const DockSnapOverlayController&) = delete;

    // Covers `screen` (else the primary screen, else the first; without any, nothing happens)
    // highlighting `activeEdge`, fading in when it was hidden.
    void show(QScreen* screen, std::optional<DockEdge> activeEdge);
    // Highlights another target of the shown overlay.
    void setActiveEdge(std::optional<DockEdge> edge);
    // Fades out, then hides.
    void fadeOut();

    bool isVisible() const;
    QWidget* panel() const { return panel_.get(); }
    DockSnapOverlayView* view() const { return view_; }
    QPropertyAnimation* fade() const { return fade_; }

    // The highlighted target; set only when it changes.
    Published<std::optional<DockEdge>> activeEdge;

private:
    void makePanel();

    std::unique_ptr<QWidget> panel_;
    DockSnapOverlayView* view_ = nullptr;
    QPropertyAnimation* fade_ = nullptr;
};

} // namespace tandle
