#include "tandle/shell/AppDelegateRuntime.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The pictures live in the static app library, so they must be registered by hand.
    Q_INIT_RESOURCE(app);
    QApplication::setOrganizationName(QStringLiteral("tandle"));
    QApplication::setApplicationName(QStringLiteral("tandle"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tandle"));
    QApplication::setDesktopFileName(QStringLiteral("tandle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/AppIcon.svg")));
    // The application lives in the tray: closing its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    tandle::AppDelegateRuntime runtime(app);
    runtime.launch();
    return QApplication::exec();
}
