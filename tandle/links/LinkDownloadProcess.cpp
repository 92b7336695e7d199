#include "tandle/links/LinkDownloadProcess.h"

#include "tandle/links/LinkDownloadWire.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <utility>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(linkProcessLog, "LinkPreview")

} // namespace

LinkDownloadProcess::LinkDownloadProcess(const Helper& helper, Request request,
                                         std::function<void(Result)> done)
    : request_(std::move(request)), done_(std::move(done)), process_(new QProcess) {
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, &context_, [this] {
        fail(QStringLiteral("The link-fetch helper did not answer in time."));
    });
    deadline_.start(request_.deadline + grace);
    process_->setProgram(helper.program);
    // The helper's own warnings join the program's.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process_, &QProcess::readyReadStandardOutput, &context_,
                     [this] { readAnswer(); });
    QObject::connect(process_, &QProcess::finished, &context_,
                     [this](int code, QProcess::ExitStatus status) { exited(code, status); });
    QObject::connect(process_, &QProcess::errorOccurred, &context_,
                     [this](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             fail(QStringLiteral("The link-fetch helper %1 could not start: %2")
                                      .arg(process_->program(), process_->errorString()));
                     });
    // Started from the event loop, so that even a helper that cannot start is reported after
    // the constructor has returned.
    QTimer::singleShot(
        0, &context_,
        [this, request = LinkDownloadWire::encodeRequest(
                   {request_, helper.allowLoopback, helper.resolveOverrides})] { start(request); });
}

LinkDownloadProcess::~LinkDownloadProcess() {
    finished_ = true;
    releaseProcess();
}

void LinkDownloadProcess::start(const QByteArray& request) {
    const QPointer<QObject> alive(&context_);
    process_->start();
    // A helper that could not start may have ended this download, and its owner with it.
    if (!alive || !process_)
        return;
    // Kept until the helper runs, then written; the end of its input ends the request.
    process_->write(request);
    process_->closeWriteChannel();
}

void LinkDownloadProcess::readAnswer() {
    if (finished_)
        return;
    answer_ += process_->readAllStandardOutput();
    if (answer_.size() > request_.maxBytes + LinkDownloadWire::answerMargin)
        fail(QStringLiteral("The link-fetch helper's answer is too long."));
}

void LinkDownloadProcess::exited(int code, QProcess::ExitStatus status) {
    readAnswer();
    if (finished_)
        return;
    if (status == QProcess::CrashExit)
        return fail(QStringLiteral("The link-fetch helper stopped unexpectedly."));
    if (code != 0)
        return fail(QStringLiteral("The link-fetch helper failed with exit status %1.").arg(code));
    std::optional<Result> result = LinkDownloadWire::decode(std::exchange(answer_, {}));
    if (!result)
        return fail(QStringLiteral("The link-fetch helper's answer is malformed."));
    finish(std::move(*result));
}

void LinkDownloadProcess::fail(const QString& description) {
    if (finished_)
        return;
    // The link is what the user copied: the log says what failed, not where.
    qCWarning(linkProcessLog).noquote() << description;
    Result result;
    result.finalUrl = request_.url;
    result.failure = LinkFetchFailure{LinkFetchFailure::Kind::passing, description};
    finish(std::move(result));
}

void LinkDownloadProcess::finish(Result result) {
    if (finished_)
        return;
    finished_ = true;
    deadline_.stop();
    releaseProcess();
    // Last: the owner may destroy this download from inside `done`.
    auto done = std::move(done_);
    done(std::move(result));
}

void LinkDownloadProcess::releaseProcess() {
    if (!process_)
        return;
    QProcess* process = std::exchange(process_, nullptr);
    QObject::disconnect(process, nullptr, &context_, nullptr);
    // Whatever has not ended by quit goes with the application.
    process->setParent(QCoreApplication::instance());
    if (process->state() == QProcess::NotRunning) {
        // Later: this may run inside one of the process's own signals.
        process->deleteLater();
        return;
    }
    // Reaped once its end reaches the event loop; the main thread never waits for it.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             process->deleteLater();
                     });
    process->kill();
}

} // namespace tandle
