#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <memory>

namespace tandle::test {

// A small HTTP/1.1 server on 127.0.0.1 for tests that need a real network peer. Each path has
// one canned answer; every request is counted and its headers kept. One request per connection.
class LocalHttpServer {
public:
    enum class Mode {
        normal,
        // Reads the request and never answers.
        stall,
        // Sends the body, then zeros forever, until the client goes away.
        endless,
    };
    struct Response {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Mode mode = Mode::normal;
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Paths without a route answer 404.
    void route(const QByteArray& path, Response response);
    void redirect(const QByteArray& path, const QByteArray& location, int status = 302);

    QString url(const QByteArray& path) const;
    quint16 port() const { return server_.serverPort(); }

    int requestCount(const QByteArray& path) const { return counts_.value(path); }
    int totalRequests() const { return total_; }
    // The raw header lines of the latest request for the path, lower-cased names.
    QHash<QByteArray, QByteArray> lastHeaders(const QByteArray& path) const {
        return headers_.value(path);
    }
    // Bytes the endless answers have written so far.
    qint64 endlessBytesSent() const { return endlessBytes_; }

    // A "deflate" body of `size` zero bytes, a few kilobytes on the wire.
    static QByteArray deflatedZeros(qsizetype size, const QByteArray& prefix = {});

private:
    void accept();
    void answer(class QTcpSocket* socket, const QByteArray& request);

    QTcpServer server_;
    QHash<QByteArray, Response> routes_;
    QHash<QByteArray, int> counts_;
    QHash<QByteArray, QHash<QByteArray, QByteArray>> headers_;
    int total_ = 0;
    qint64 endlessBytes_ = 0;
};

} // namespace tandle::test
