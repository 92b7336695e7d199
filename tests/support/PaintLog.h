/*
 * Filters the events of the given widgets and unites the regions of their paint events, so a test
 * can ask which part of each was drawn since the log was made.
 */
#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <vector>

namespace tandle::test {

// What was drawn of each widget watched, from its paint events.
class PaintLog : public QObject {
public:
    explicit PaintLog(const std::vector<QWidget*>& widgets) {
        for (QWidget* widget : widgets)
            widget->installEventFilter(this);
    }
    QRegion of(QWidget* widget) const { return painted_.value(widget); }
    bool drew(QWidget* widget) const { return !of(widget).isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_[static_cast<QWidget*>(watched)] += static_cast<QPaintEvent*>(event)->region();
        // Passes the event on, so the widget still paints itself.
        return false;
    }

private:
    QHash<QWidget*, QRegion> painted_;
};

} // namespace tandle::test
