#pragma once

#include <QObject>

#include <memory>

namespace tandle {

// Whether a compositing manager runs on the screen, followed as one starts or stops. Without
// one, the see-through parts of a window are drawn black. Main thread.
class CompositorWatch : public QObject {
    Q_OBJECT
public:
    // The process's watch. On X11 it follows the owner of _NET_WM_CM_S<screen>; on a platform
    // without that question (offscreen) translucency always works.
    static CompositorWatch& shared();

    virtual bool isRunning() const = 0;

signals:
    void runningChanged(bool running);

protected:
    CompositorWatch() = default;
};

// The X11 watch on the default screen, or null without an X display.
std::unique_ptr<CompositorWatch> makeX11CompositorWatch();

} // namespace tandle
