/*
 * Logs the refusal on one line, shows the same text as a toast and runs the event loop until a
 * timer ends it with status 1. The executor and the presenter are locals, so they last as long as
 * that loop.
 */
#include "tandle/shell/SecondStart.h"

#include "tandle/platform/QtExecutor.h"
#include "tandle/shell/SingleInstance.h"
#include "tandle/toast/ToastPresenter.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(secondStartLog, "Shell")

// Long enough to read a line and a path.
constexpr double refusalToastSeconds = 6;

} // namespace

int refuseSecondStart(const std::filesystem::path& dataFolder) {
    const QString message = SingleInstance::refusal(dataFolder);
    qCWarning(secondStartLog).noquote() << QString(message).replace('\n', ' ');
    QtExecutor executor(qApp);
    ToastPresenter toasts(executor);
    toasts.show(message, refusalToastSeconds);
    // Ends once the toast has faded out.
    const int shownMilliseconds = ToastPresenter::displayMilliseconds(refusalToastSeconds) +
                                  int(ToastPresenter::orderOutAfterFadeSeconds * 1000) + 100;
    // The exit comes from a timer because exit() does nothing before exec() has started the loop.
    QTimer::singleShot(shownMilliseconds, qApp, [] { QApplication::exit(1); });
    return QApplication::exec();
}

} // namespace tandle
