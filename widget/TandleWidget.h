#pragma once

#include "widget/PlantProvider.h"
#include "widget/PlantWidgetView.h"
#include "widget/TimelineReloader.h"
#include "widget/WidgetPosition.h"

#include <QSettings>
#include <QString>

namespace tandle::widget {

// The one widget: a small frameless window below the other windows, on every desktop and out
// of the task bar, showing the plant of the current timeline entry, renewed at each full hour.
class TandleWidget {
public:
    static QString kind() { return QStringLiteral("TandleWidget"); }
    static QString displayName() { return QStringLiteral("tandle"); }
    static QString description() {
        return QStringLiteral("A calm and relaxing potted plant for your desktop.");
    }

    // `settings` keeps the window's place; it must outlive the widget.
    TandleWidget(WidgetClock clock, QSettings& settings);

    // Places the window where it stood last time, shows it and starts the timeline.
    void show();

    PlantWidgetView& view() { return view_; }
    const TimelineReloader& reloader() const { return reloader_; }

private:
    PlantProvider provider_;
    PlantWidgetView view_;
    TimelineReloader reloader_;
    WidgetPosition position_;
};

} // namespace tandle::widget
