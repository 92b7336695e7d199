#pragma once

#include "tandle/preview/FloatingPanel.h"

namespace tandle {

// The preview's window, 560 × 420 at first and at least 400 × 300, see-through around the
// rounded card its view draws, and cut to the card's outline where no compositor blends the
// corners. Ctrl+W (and only Ctrl+W, without Shift or Alt) closes the preview before any widget
// in it sees the key.
class QuickLookPanel : public FloatingPanel {
    Q_OBJECT
public:
    static constexpr QSize initialSize{560, 420};
    static constexpr QSize minimumContentSize{400, 300};

    QuickLookPanel();
    ~QuickLookPanel() override;

    std::function<void()> onCloseShortcut;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tandle
