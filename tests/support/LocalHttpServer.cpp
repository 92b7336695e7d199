/*
 * Answers HTTP requests on the loopback address from a table of canned responses, all through Qt
 * signals, so the thread that owns the server must run an event loop. Each connection gathers
 * bytes until the blank line that ends the headers. The request is then counted and its headers
 * kept, before the route is looked up, so requests that stall or find no route are recorded too.
 */
#include "tests/support/LocalHttpServer.h"

#include <QTcpSocket>

namespace tandle::test {

namespace {

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

LocalHttpServer::LocalHttpServer() {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    // Port 0 lets the system pick a free port, which port() and url() then report.
    server_.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::~LocalHttpServer() {
    server_.close();
}

void LocalHttpServer::route(const QByteArray& path, Response response) {
    routes_.insert(path, std::move(response));
}

void LocalHttpServer::redirect(const QByteArray& path, const QByteArray& location, int status) {
    Response response;
    response.status = status;
    response.headers.append({"Location", location});
    route(path, response);
}

QString LocalHttpServer::url(const QByteArray& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QString::fromLatin1(path));
}

QByteArray LocalHttpServer::deflatedZeros(qsizetype size, const QByteArray& prefix) {
    QByteArray plain = prefix;
    plain.append(QByteArray(size, '\0'));
    // qCompress gives a zlib stream after a four-byte length: exactly HTTP's "deflate".
    return qCompress(plain, 9).mid(4);
}

void LocalHttpServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A request may arrive in several pieces, so the bytes gathered so far are shared between
        // the calls of the lambda and go away with its connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            if (buffer->contains("\r\n\r\n"))
                return; // already answered
            buffer->append(socket->readAll());
            if (buffer->contains("\r\n\r\n"))
                answer(socket, *buffer);
        });
    }
}

void LocalHttpServer::answer(QTcpSocket* socket, const QByteArray& request) {
    // Splitting at the line feed leaves a carriage return on each line, which the trimming drops:
    // "GET /a HTTP/1.1" gives the path "/a". A missing part gives an empty path, not a failed
    // index.
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QByteArray path = requestLine.value(1);
    ++total_;
    counts_[path] += 1;
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.insert(lines[i].left(colon).trimmed().toLower(),
                           lines[i].mid(colon + 1).trimmed());
    }
    headers_.insert(path, headers);

    Response response = routes_.value(path, Response{404, "text/plain", "not found", {}, {}});
    // The socket stays open without a byte sent, so the wait ends only when the client gives up.
    if (response.mode == Mode::stall)
        return;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // An endless answer names no length, so the client has to read on until the connection closes.
    if (response.mode == Mode::normal)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    socket->write(head + "\r\n" + response.body);
    if (response.mode == Mode::normal) {
        // Closes only after the bytes still queued have been written.
        socket->disconnectFromHost();
        return;
    }
    // Endless: another chunk of zeros each time the last one has gone out.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket](qint64 written) {
        // The head and body count too, and their write starts the chain. Waiting for an empty
        // queue keeps at most one chunk in memory.
        endlessBytes_ += written;
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0)
            socket->write(QByteArray(64 * 1024, '0'));
    });
}

} // namespace tandle::test
