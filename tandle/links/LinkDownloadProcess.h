#pragma once

#include "tandle/links/LinkDownload.h"

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tandle {

// One bounded download run by the link-fetch helper, a short-lived process of its own: libcurl,
// TLS and the decoding of what the network sends stay out of the program, and their libraries
// leave with the helper. Started without a shell and never waited for on the main thread; its
// answer is refused past the byte cap and a small margin, and a helper that overruns the
// deadline, cannot start, crashes, fails or answers nonsense is a passing failure of the
// download. Main thread.
class LinkDownloadProcess {
public:
    using Request = LinkDownloadRequest;
    using Result = LinkDownloadResult;

    struct Helper {
        // The helper program's path.
        QString program;
        // Test-only allowances passed on to the helper (see LinkDownloadWire::Arguments).
        bool allowLoopback = false;
        QStringList resolveOverrides;
    };

    // Beyond the request's own deadline, which the helper keeps: its start and its answer.
    static constexpr std::chrono::milliseconds grace{1500};

    // `done` runs once, on the main thread, after the constructor has returned; never after
    // the download is destroyed. Destroying a running download kills the helper.
    LinkDownloadProcess(const Helper& helper, Request request, std::function<void(Result)> done);
    ~LinkDownloadProcess();
    LinkDownloadProcess(const LinkDownloadProcess&) = delete;
    LinkDownloadProcess& operator=(const LinkDownloadProcess&) = delete;

private:
    // Starts the helper and hands it the request.
    void start(const QByteArray& request);
    void readAnswer();
    void exited(int code, QProcess::ExitStatus status);
    void fail(const QString& description);
    void finish(Result result);
    // Ends the helper if it still runs and lets it be reaped from the event loop.
    void releaseProcess();

    Request request_;
    std::function<void(Result)> done_;
    QProcess* process_;
    QByteArray answer_;
    bool finished_ = false;
    QTimer deadline_;
    // The receiver of the helper's signals: they stop with the download.
    QObject context_;
};

} // namespace tandle
