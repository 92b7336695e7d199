#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPainter;

namespace tandle {

// The indeterminate progress spinner: short ticks round a circle, the newest darkest, turning
// while the spinner is on screen. It ticks only while shown, so a hidden one never wakes the
// program.
class BusySpinner : public QWidget {
public:
    static constexpr int ticks = 12;
    static constexpr int tickMilliseconds = 80;

    explicit BusySpinner(int side, QWidget* parent = nullptr);

    int step() const { return step_; }
    bool isTurning() const { return timer_.isActive(); }

    // Draws a spinner `side` wide centred on `centre` at `step` of its turn, in `ink`.
    static void paint(QPainter& painter, QPointF centre, double side, int step, QColor ink);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

// A timer that turns a spinner drawn inside another view: `advance` runs on every tick.
class SpinnerClock {
public:
    SpinnerClock(QObject* owner, std::function<void()> advance);
    void setRunning(bool running);
    bool isRunning() const { return timer_.isActive(); }
    int step() const { return step_; }

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace tandle
