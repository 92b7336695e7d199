#include "tandle/shell/SingleInstance.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(instanceLog, "Shell")

constexpr char showRequest[] = "show\n";

} // namespace

SingleInstance::SingleInstance(std::filesystem::path dataFolder, PrivateFolder privateFolder,
                               QObject* parent)
    : QObject(parent), dataFolder_(std::move(dataFolder)),
      privateFolder_(std::move(privateFolder)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock: a start that takes the lock may then make its own.
    server_.close();
    if (lock_ >= 0)
        ::close(lock_);
}

bool SingleInstance::claim() {
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder_, ignored);
    // Close-on-exec: a program started from here must not keep the lock after this one ends.
    // Non-blocking: a pipe put at the folder's place must not hold the start up.
    const int fd = ::open(dataFolder_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        qCWarning(instanceLog).noquote()
            << "Cannot lock the history at" << dataFolder_.c_str() << "-" << std::strerror(errno)
            << "- running without the lock";
        return true;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && privateFolder_.usable()) {
        const auto name = "show-" + std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino);
        serverName_ = QString::fromStdString((privateFolder_.path / name).string());
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return false;
        qCWarning(instanceLog).noquote()
            << "Cannot lock the history at" << dataFolder_.c_str() << "-" << std::strerror(error)
            << "- running without the lock";
        return true;
    }
    lock_ = fd;
    listen();
    return true;
}

void SingleInstance::listen() {
    if (!privateFolder_.usable() || serverName_.isEmpty()) {
        qCWarning(instanceLog).noquote() << "Later starts cannot ask this one to show its panel:"
                                         << privateFolder_.problem.c_str();
        return;
    }
    // Only the holder of the history's lock uses this name: a socket found there was left by a
    // run that was killed.
    QLocalServer::removeServer(serverName_);
    if (!server_.listen(serverName_))
        qCWarning(instanceLog) << "Later starts cannot reach this one:" << server_.errorString();
}

bool SingleInstance::askRunningToShow(int timeoutMilliseconds) {
    if (serverName_.isEmpty())
        return false;
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(serverName_);
        if (socket.waitForConnected(200)) {
            socket.write(showRequest);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        // Only a running one that is busy is worth the whole wait. Where no socket stands, or
        // none that listens, the holder is of another session or left no socket here; or it
        // took the lock a moment ago and listens just after, which a short wait covers.
        const bool busy = socket.error() == QLocalSocket::SocketTimeoutError;
        const int allowed =
            busy ? timeoutMilliseconds : std::min(timeoutMilliseconds, listenAfterLockMilliseconds);
        if (elapsed.elapsed() >= allowed)
            return false;
        QThread::msleep(busy ? 50 : 20);
    }
}

QString SingleInstance::refusal(const std::filesystem::path& dataFolder) {
    // The path last, on a line of its own, as in the program's other notices about its files.
    return QStringLiteral("Another Tandle is using this history, so this one does not start:\n%1")
        .arg(QString::fromStdString(dataFolder.string()));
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
