#pragma once

#include "widget/PlantProvider.h"
#include "widget/PlantWidgetView.h"
#include "widget/TimelineReloader.h"
#include "widget/WidgetAutostart.h"
#include "widget/WidgetPosition.h"

#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QString>

#include <functional>

namespace tandle::widget {

// The one widget: a small frameless window below the other windows, on every desktop and out
// of the task bar, showing the plant of the current timeline entry, renewed at each full hour.
// It starts again at each login until the user removes it from its right-click menu.
class TandleWidget {
public:
    static QString kind() { return QStringLiteral("TandleWidget"); }
    static QString displayName() { return QStringLiteral("Tandle"); }
    static QString description() {
        return QStringLiteral("A calm and relaxing potted plant for your desktop.");
    }

    // `settings` keeps the window's place and `autostart` its login entry; both must outlive the
    // widget. `quit` ends the program once the user removed the widget.
    TandleWidget(WidgetClock clock, QSettings& settings, WidgetAutostart& autostart,
                 std::function<void()> quit);

    // Places the window where it stood last time, shows it, starts the timeline and keeps the
    // login entry.
    void show();
    // "Remove Widget": the login entry goes, the window closes and the program ends. An entry
    // that cannot be deleted would bring the widget back at the next login: the widget then
    // stays and says why, in an alert over it.
    void remove();

    PlantWidgetView& view() { return view_; }
    const TimelineReloader& reloader() const { return reloader_; }
    // The alert of the last removal that failed, while it is open.
    QMessageBox* removalAlert() const { return removalAlert_; }

private:
    void tellRemovalFailed(const QString& reason);

    PlantProvider provider_;
    PlantWidgetView view_;
    TimelineReloader reloader_;
    WidgetPosition position_;
    WidgetAutostart& autostart_;
    std::function<void()> quit_;
    QPointer<QMessageBox> removalAlert_;
};

} // namespace tandle::widget
