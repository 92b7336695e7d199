#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace tandle::test {

// A real HTTP server on 127.0.0.1 that answers every request with one canned response, or not
// at all; it counts the requests it has read.
class FeedServer {
public:
    FeedServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }

    // The next answers: a status line and a JSON body, with or without a Content-Length.
    void answer(int status, QByteArray body, bool announceLength = true) {
        status_ = status;
        body_ = std::move(body);
        announceLength_ = announceLength;
        silent_ = false;
    }
    // Reads requests and never answers.
    void stayQuiet() { silent_ = true; }

    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(server_.serverPort()));
    }
    // An address on which nothing listens: this server's, once it is closed.
    static QUrl closedAddress() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(port));
    }

    int requests = 0;
    QByteArray lastRequest;

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n"))
                    return;
                ++requests;
                lastRequest = *buffer;
                buffer->clear();
                if (silent_)
                    return;
                QByteArray response = "HTTP/1.1 " + QByteArray::number(status_) + " Canned\r\n" +
                                      "Content-Type: application/json\r\nConnection: close\r\n";
                if (announceLength_)
                    response += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
                response += "\r\n" + body_;
                socket->write(response);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer server_;
    int status_ = 200;
    QByteArray body_;
    bool announceLength_ = true;
    bool silent_ = false;
};

} // namespace tandle::test
