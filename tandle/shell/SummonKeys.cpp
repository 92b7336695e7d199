#include "tandle/shell/SummonKeys.h"

#include "tandle/platform/KeyboardHold.h"
#include "tandle/presentation/PopoverPanel.h"

#include <QTimer>

#include <algorithm>

namespace tandle {

SummonKeys::SummonKeys(KeyboardHold& hold, FocusTracker& focus)
    : hold_(hold), focus_(focus), checks_(new QTimer(this)) {
    // Where the window system tells nothing (no window manager), it is asked.
    checks_->setInterval(checkInterval);
    connect(checks_, &QTimer::timeout, this, [this] { check(); });
}

SummonKeys::~SummonKeys() {
    drop();
}

int SummonKeys::waitLimit() const {
    return std::max(0, int(hold_.limit().count()) - waitMargin);
}

bool SummonKeys::begin() {
    if (active_)
        return true;
    if (!hold_.take())
        return false;
    active_ = true;
    destination_ = Destination::comingPanel;
    panel_ = nullptr;
    since_.start();
    checks_->start();
    return true;
}

void SummonKeys::panelShown(PopoverPanel& panel) {
    if (!active_)
        return;
    destination_ = Destination::comingPanel;
    panel_ = &panel;
    check();
}

void SummonKeys::panelsHidden(std::optional<WindowId> window, std::vector<WindowId> hidden) {
    if (!active_) {
        drop();
        return;
    }
    // Hiding may come more than once for one press: the toggle's own, and the focus loss it
    // causes, told at once or a moment later. One that asks no window back keeps the window the
    // one before asked for.
    if (destination_ != Destination::windowBehind) {
        behind_.reset();
        hidden_.clear();
    }
    destination_ = Destination::windowBehind;
    panel_ = nullptr;
    if (window)
        behind_ = window;
    hidden_.insert(hidden_.end(), hidden.begin(), hidden.end());
    check();
}

bool SummonKeys::focusIsBehind() {
    if (behind_)
        return focus_.isFocused(*behind_);
    return std::none_of(hidden_.begin(), hidden_.end(),
                        [this](WindowId panel) { return focus_.isFocused(panel); });
}

void SummonKeys::check() {
    if (!active_)
        return;
    // The hold ended by itself at its limit: the keys have gone on.
    if (!hold_.isHeld()) {
        end();
        return;
    }
    if (destination_ == Destination::windowBehind) {
        if (focusIsBehind() || since_.elapsed() >= waitLimit())
            drop();
        return;
    }
    const bool shown = panel_ && panel_->isVisible();
    if (shown && focus_.isFocused(FocusTracker::WindowId(panel_->winId()))) {
        handOver();
        return;
    }
    if (since_.elapsed() < waitLimit())
        return;
    if (shown)
        handOver();
    else
        drop();
}

void SummonKeys::handOver() {
    const QPointer<PopoverPanel> panel = panel_;
    end();
    if (!panel)
        return;
    hold_.handTo(FocusTracker::WindowId(panel->winId()));
    // The keys come through the window system, after what the panel does as it becomes key: the
    // toolkit may not tell it (a panel shown again right after it hid).
    panel->keyboardArrived();
}

void SummonKeys::drop() {
    end();
    if (hold_.isHeld())
        hold_.release();
}

void SummonKeys::end() {
    active_ = false;
    panel_ = nullptr;
    behind_.reset();
    hidden_.clear();
    checks_->stop();
}

} // namespace tandle
