#include "tandle/platform/LazyIcon.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/shell/AppDelegateRuntime.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"
#include "tandle/shell/ProgramLog.h"
#include "tandle/shell/QuitSignals.h"
#include "tandle/shell/SecondStart.h"
#include "tandle/shell/SingleInstance.h"
#include "tandle/shell/SummonTrace.h"
#include "tandle/system/MemoryCoordinator.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    tandle::MemoryCoordinator::tuneAllocator();
    QApplication app(argc, argv);
    // The program's messages read as the user's, without the categories that sort them.
    tandle::program_log::install();
    tandle::SummonTrace::installIfRequested(&app);
    // The pictures live in the static app library, so they must be registered by hand.
    Q_INIT_RESOURCE(app);
    QApplication::setOrganizationName(QStringLiteral("tandle"));
    QApplication::setApplicationName(QStringLiteral("tandle"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tandle"));
    QApplication::setDesktopFileName(QStringLiteral("tandle"));
    // Drawn when the first window needs it, not at start-up.
    QApplication::setWindowIcon(tandle::lazyIcon(QStringLiteral(":/AppIcon.svg")));
    // The application lives in the tray: closing its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Two programs on one history would both record every copy: a second start shows the
    // first's panel, or says that the history is in use.
    const auto historyFolder = tandle::AppEnvironment::defaultHistoryFolder();
    tandle::SingleInstance instance(historyFolder, tandle::PrivateFolder::forUser());
    if (!instance.claim()) {
        if (!instance.askRunningToShow())
            return tandle::refuseSecondStart(historyFolder);
        std::fprintf(stderr, "Tandle is already running; its panel is shown instead.\n");
        return 0;
    }
    tandle::QuitSignals quitSignals;
    // A signal quits as the tray's Quit does: one quitting state for every way of asking.
    quitSignals.onQuit = [](int signal) {
        tandle::AppDelegateRuntime::shared().quit(signal == SIGINT ? QStringLiteral("SIGINT")
                                                                   : QStringLiteral("SIGTERM"));
    };

    tandle::AppDelegateRuntime runtime(app);
    QObject::connect(&instance, &tandle::SingleInstance::showRequested, &app, [&runtime] {
        auto& presenter = runtime.panels().presenter();
        if (!presenter.anyPanelVisible())
            presenter.togglePanel(false);
    });
    runtime.launch();
    tandle::SummonTrace::markReady();
    const int status = QApplication::exec();
    // A normal end, from the menu or a SIGTERM/SIGINT: settings and history reach the disk.
    runtime.defaults().sync();
    tandle::AppEnvironment::closeShared();
    return status;
}
