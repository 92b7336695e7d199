#include "tandle/shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <unistd.h>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(instanceLog, "Shell")

constexpr char showRequest[] = "show\n";

} // namespace

SingleInstance::SingleInstance(const std::filesystem::path& dataFolder, QObject* parent)
    : QObject(parent) {
    // Per user and per data folder: two users, or two test homes, never meet.
    const QByteArray folder = QByteArray::fromStdString(dataFolder.string());
    const QByteArray digest =
        QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    serverName_ = QStringLiteral("tandle-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
    lockPath_ = lockFolder() / (serverName_.toStdString() + ".lock");
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

std::filesystem::path SingleInstance::lockFolder() {
    // The base-directory rules: a relative value is invalid and ignored.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime.toStdString();
    return QDir::tempPath().toStdString();
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(lockPath_.string()));
    // Staleness is decided by whether the process that holds it still runs, never by age.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() != QLockFile::LockFailedError)
            qCWarning(instanceLog) << "Cannot create the instance lock" << lockPath_.c_str()
                                   << "- running without one";
        return lock_->error() != QLockFile::LockFailedError;
    }
    // A socket left by a process that was killed would refuse the name.
    QLocalServer::removeServer(serverName_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(serverName_))
        qCWarning(instanceLog) << "Later starts cannot reach this one:" << server_.errorString();
    return true;
}

bool SingleInstance::askRunningToShow(int timeoutMilliseconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    // The running instance may have taken the lock a moment ago and not be listening yet.
    while (elapsed.elapsed() < timeoutMilliseconds) {
        QLocalSocket socket;
        socket.connectToServer(serverName_);
        if (socket.waitForConnected(200)) {
            socket.write(showRequest);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(50);
    }
    return false;
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains("show"))
                emit showRequested();
        });
    }
}

} // namespace tandle
