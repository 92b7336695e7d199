#pragma once

#include "core/support/Executor.h"
#include "core/support/Published.h"
#include "tandle/toast/ToastLayout.h"

#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace tandle {

class ToastPanel;

// The one floating toast that reports the outcome of an action: a capsule with a short message
// at the top centre of the screen under the pointer. It fades in, stays for the given time and
// fades out; it takes no focus and lets clicks through. A new toast replaces the message on
// screen and restarts the timing. Main thread only; timings run on the executor's main queue.
class ToastPresenter {
public:
    // What the panel draws.
    struct Model {
        Published<QString> message;
        Published<bool> visible{false};
    };

    // Seconds of each phase.
    static constexpr double orderOutAfterFadeSeconds = 0.28;
    static constexpr int minimumDisplayMilliseconds = 200;
    // The panel's size for a short message; a longer one widens it, then wraps (ToastLayout).
    static constexpr QSize panelSize = ToastLayout::minimumPanel;

    explicit ToastPresenter(Executor& executor);
    ~ToastPresenter();
    ToastPresenter(const ToastPresenter&) = delete;
    ToastPresenter& operator=(const ToastPresenter&) = delete;

    // Shows `message`, then starts to hide it after `durationSeconds` (never under 0.2 seconds).
    void show(const QString& message, double durationSeconds);

    const Model& model() const { return model_; }
    // The panel window; null until the first toast.
    QWidget* panel() const;
    // The lines the panel draws for the current message.
    QStringList shownLines() const;

    // Where the panel goes on a screen whose available area is `available` (window-system
    // coordinates, y down): centred horizontally, 12 points below the top.
    static QPoint panelOrigin(const QRect& available, QSize size);
    // The same, kept clear of the program's windows on screen (`keepClear`), so that it neither
    // covers a panel's search field nor hides behind a panel: the free spot nearest the top
    // centre, 12 points from the windows it avoids and inside the available area. Where no spot
    // is free, the top centre.
    static QPoint panelOrigin(const QRect& available, QSize size,
                              const std::vector<QRect>& keepClear);
    static constexpr int clearance = 12;
    // How long a toast stays, in milliseconds, for a requested duration in seconds.
    static int displayMilliseconds(double durationSeconds);

private:
    void positionPanel();
    // A window of the program that came up while the toast shows: the toast moves clear of it
    // and back on top.
    void windowCameUp();
    void hideAfter(int milliseconds);

    Executor& executor_;
    Model model_;
    std::unique_ptr<ToastPanel> panel_;
    // Each toast's number: a pending hide of an older toast finds it changed and does nothing.
    std::uint64_t generation_ = 0;
    // Scheduled steps hold this weakly, so they do nothing once the presenter is gone.
    std::shared_ptr<int> alive_;
    QMetaObject::Connection focusWatch_;
};

} // namespace tandle
