/*
 * A signal crosses from its handler to the event loop as one byte on a socket pair: the handler
 * writes the number at one end, and a notifier on the other wakes readSignal(), which runs the
 * owner's callback or quits the application. The constructor installs the handlers only once the
 * pair and the notifier exist, and the destructor puts the default actions back before it closes
 * the descriptors.
 */
#include "tandle/shell/QuitSignals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(quitLog, "Shell")

int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    // Only async-signal-safe calls here.
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qCWarning(quitLog) << "No socket pair for SIGTERM/SIGINT: they end the program abruptly";
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    for (int& fd : signalPipe) {
        // Both are still -1 when the pair could not be made, and then there is nothing to close.
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void QuitSignals::readSignal() {
    unsigned char byte = 0;
    // One byte is taken per activation; if two signals came close together, the byte left makes
    // the notifier fire again.
    if (::read(signalPipe[1], &byte, 1) == 1) {
        received_ = byte;
        if (!onQuit) {
            qCInfo(quitLog) << "Signal" << received_ << "received: quitting";
            QCoreApplication::quit();
            return;
        }
        onQuit(received_);
    }
}

} // namespace tandle
