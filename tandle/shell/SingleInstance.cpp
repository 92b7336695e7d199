#include "tandle/shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <unistd.h>

#include <system_error>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(instanceLog, "Shell")

constexpr char showRequest[] = "show\n";

} // namespace

SingleInstance::SingleInstance(const std::filesystem::path& dataFolder, QObject* parent)
    : QObject(parent), lockPath_(dataFolder / "tandle.lock") {
    // Per user and per data folder: two users, or two test homes, never meet.
    const QByteArray folder = QByteArray::fromStdString(dataFolder.string());
    const QByteArray digest =
        QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    serverName_ = QStringLiteral("tandle-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    std::error_code ignored;
    std::filesystem::create_directories(lockPath_.parent_path(), ignored);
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
