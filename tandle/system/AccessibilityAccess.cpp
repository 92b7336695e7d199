/*
 * Publishes whether the process is trusted to watch and type keys, and keeps that answer current.
 * The constructor checks once, then listens for the application becoming active and polls while
 * the answer is no. Both paths lead to refresh(), which stops the timer once trust is seen.
 */
#include "tandle/system/AccessibilityAccess.h"

#include "core/support/Log.h"
#include "tandle/platform/AccessibilityTrust.h"

#include <QGuiApplication>

namespace tandle {

AccessibilityAccess::AccessibilityAccess(AccessibilityTrust& trust, Executor& executor)
    : trust_(trust), pollTimer_(executor) {
    refresh();
    // Without a QGuiApplication the cast gives null and nothing is connected, which leaves the
    // poll to notice a change.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, &context_,
                         [this](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 applicationDidBecomeActive();
                         });
    }
    if (!isGranted.get())
        startPolling();
}

AccessibilityAccess::~AccessibilityAccess() = default;

void AccessibilityAccess::refresh() {
    const bool trusted = trust_.isTrusted();
    if (trusted != isGranted.get())
        isGranted.set(trusted);
    if (isGranted.get())
        pollTimer_.stop();
}

void AccessibilityAccess::requestAccess(bool prompt) {
    const bool trusted = trust_.isTrusted();
    // Set before startPolling(), which returns early on a granted answer: a true left by a view
    // would otherwise keep the poll from starting.
    isGranted.set(trusted);
    if (trusted)
        return;
    startPolling();
    if (!prompt)
        openAccessibilitySettings();
}

void AccessibilityAccess::startPolling() {
    if (pollTimer_.isRunning() || isGranted.get())
        return;
    pollTimer_.start(pollInterval, [this] { refresh(); });
}

void AccessibilityAccess::openAccessibilitySettings() {
    Log::notice("Accessibility", settingsExplanation().toStdString());
}

void AccessibilityAccess::applicationDidBecomeActive() {
    refresh();
}

QString AccessibilityAccess::settingsExplanation() {
    return QStringLiteral("There is no permission to grant on this desktop: watching and typing "
                          "keys needs the X server's XTEST and X Input 2 extensions, which this "
                          "display does not offer.");
}

} // namespace tandle
