#pragma once

#include <QList>
#include <QString>

namespace tandle {

// One application with a window on screen.
struct RunningApplication {
    QString id;   // the id the capture rules see when it is in front
    QString name; // its display name; the id when nothing names it

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The applications the window system shows as ordinary windows (no docks, panels, menus or
// windows kept off the task bar), one entry per window in the window manager's order; several
// windows of one application give several entries. Main thread only.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;
    virtual QList<RunningApplication> list() = 0;
};

} // namespace tandle
