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
    panel_ = nullptr;
    since_.start();
    checks_->start();
    return true;
}

void SummonKeys::panelShown(PopoverPanel& panel) {
    if (!active_)
        return;
    panel_ = &panel;
    check();
}

void SummonKeys::check() {
    if (!active_)
        return;
    // The hold ended by itself at its limit: the keys have gone on.
    if (!hold_.isHeld()) {
        end();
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
    checks_->stop();
}

} // namespace tandle
