#pragma once

#include "support/TempDir.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/shell/AppDelegateRuntime.h"

#include <QApplication>
#include <QObject>

#include <functional>
#include <memory>

// Xlib after Qt: its macros clash with Qt's names.
#include "x11/focus/X11TestDesktop.h"

namespace tandle::test {

// The program's own runtime in the test's process, on a fresh home, under a window manager on a
// private X server: for tests that drive the shipped composition and read what X says of its
// windows. A test class derives from it and calls launchRuntime from initTestCase.
class RuntimeUnderWindowManager : public QObject {
public:
    explicit RuntimeUnderWindowManager(X11TestDesktop& desktop) : desktop_(desktop) {}

protected:
    // Starts the window manager, then launches the runtime with onboarding done; `configure`
    // sets further defaults before the launch. False when the window manager does not start.
    bool launchRuntime(const std::function<void(UserDefaults&)>& configure = {}) {
        if (!desktop_.startWindowManager())
            return false;
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home_ / "data").string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home_ / "config").string()));
        QApplication::setOrganizationName(QStringLiteral("tandle"));
        QApplication::setApplicationName(QStringLiteral("tandle"));
        QApplication::setQuitOnLastWindowClosed(false);
        runtime_ = std::make_unique<AppDelegateRuntime>(*qApp);
        runtime_->defaults().set(QStringLiteral("hasCompletedOnboarding"), true);
        if (configure)
            configure(runtime_->defaults());
        runtime_->launch();
        return true;
    }

    // The runtime with the side dock as the summoned presentation, on `edge`.
    bool launchDock(const QString& edge, bool pinned = false) {
        return launchRuntime([&](UserDefaults& defaults) {
            defaults.set(QStringLiteral("displayStyle"), QStringLiteral("sidePanel"));
            defaults.set(QStringLiteral("sidePanelEdge"), edge);
            defaults.set(QStringLiteral("sidePanelPinned"), pinned);
        });
    }

    X11TestDesktop& desktop_;
    TempDir home_;
    std::unique_ptr<AppDelegateRuntime> runtime_;
};

} // namespace tandle::test
