#include "tandle/links/NetworkLinkFetcher.h"
#include "support/QtTestRegistry.h"

#include "core/support/Clock.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/platform/QtExecutor.h"
#include "tests/app/links/ClaimedPng.h"
#include "tests/app/links/LinkFetchTestOptions.h"
#include "tests/support/LinkFetchWait.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QEventLoop>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace tandle;
using test::LocalHttpServer;
using namespace std::chrono_literals;

namespace {

QByteArray encoded(int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

LocalHttpServer::Response html(const QByteArray& body) {
    return {200, "text/html; charset=utf-8", body, {}, LocalHttpServer::Mode::normal};
}
LocalHttpServer::Response image(const QByteArray& bytes, const QByteArray& type = "image/png") {
    return {200, type, bytes, {}, LocalHttpServer::Mode::normal};
}
LocalHttpServer::Response status(int code) {
    return {code, "text/html", "<title>Error page</title>", {}, LocalHttpServer::Mode::normal};
}

// A certificate for "localhost" and 127.0.0.1 that no one has signed, and its key.
constexpr const char* selfSignedCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBmzCCAUGgAwIBAgIUMHttepKarUsuIN4nLzt3586KcUkwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTIxNDIzMjkxNVoYDzIxMjYxMTIw
MjMyOTE1WjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAT3mrgsDTSZSs86qR8Z1LEGkQFD5fP6RDxGn7LtX6RMHxnisW16QawU
AOho6aevd9eh2FJ/qnH0k+r5VnxrGm7ko28wbTAdBgNVHQ4EFgQUdTFO0QkolYf5
XPhk4iUvLnz1vTgwHwYDVR0jBBgwFoAUdTFO0QkolYf5XPhk4iUvLnz1vTgwDwYD
VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARgglsb2NhbGhvc3SHBH8AAAEwCgYIKoZI
zj0EAwIDSAAwRQIgAKiswzd1A6n+olIjqlyn4z/bvzKVO6DTOUMIHwI4gFUCIQDd
CHAnFZcOfSU0BU+demgvspO6Ym1U4bDuX1zR3zKbRg==
-----END CERTIFICATE-----)";
constexpr const char* selfSignedKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg0MtHRE5JWa489qRF
3W69i93oqvC0KtvQ4AA+Dumk/eChRANCAAT3mrgsDTSZSs86qR8Z1LEGkQFD5fP6
RDxGn7LtX6RMHxnisW16QawUAOho6aevd9eh2FJ/qnH0k+r5VnxrGm7k
-----END PRIVATE KEY-----)";

// Short deadlines: a stalled answer ends in a fifth of a second, not in eight.
LinkFetchDeadlines quick() {
    return {300ms, 300ms, 300ms, 2000ms};
}

struct NetworkLinkFetcherFixture {
    explicit NetworkLinkFetcherFixture(
        NetworkLinkFetcher::Options options = test::linkFetchOptions(quick(), true))
        : fetcher(executor, std::move(options)) {}

    LocalHttpServer server;
    QObject context;
    QtExecutor executor{&context};
    NetworkLinkFetcher fetcher;

    std::optional<LinkFetchResult> fetch(const QString& url) {
        return test::fetchAndWait(fetcher, url);
    }
};

const FetchedLinkMetadata* page(const std::optional<LinkFetchResult>& result) {
    return result ? std::get_if<FetchedLinkMetadata>(&*result) : nullptr;
}
const LinkFetchFailure* failure(const std::optional<LinkFetchResult>& result) {
    return result ? std::get_if<LinkFetchFailure>(&*result) : nullptr;
}

} // namespace

class NetworkLinkFetcherTest : public QObject {
    Q_OBJECT

private slots:
    void pageWithIconAndHeroImage() {
        NetworkLinkFetcherFixture f;
        f.server.route("/article", html(R"(<html><head><title>Plain</title>
            <meta property="og:title" content="Caf&eacute; &amp; more">
            <meta property="og:image" content="/img/hero.jpg">
            <link rel="icon" sizes="16x16" href="/small.png">
            <link rel="apple-touch-icon" sizes="256x256" href="touch.png"></head></html>)"));
        f.server.route("/touch.png", image(encoded(256, 256, "PNG")));
        f.server.route("/img/hero.jpg", image(encoded(2400, 1600, "JPEG"), "image/jpeg"));
        const auto result = f.fetch(f.server.url("/article"));
        const auto* got = page(result);
        QVERIFY(got);
        QCOMPARE(got->title, std::optional<QString>(QStringLiteral("Café & more")));
        QCOMPARE(got->resolvedUrl, f.server.url("/article"));
        QCOMPARE(got->icon.size(), QSize(128, 128));
        QCOMPARE(got->image.size(), QSize(1200, 800));
        QCOMPARE(f.server.requestCount("/small.png"), 0);
        QCOMPARE(f.server.requestCount("/favicon.ico"), 0);
    }

    void iconFallsBackToFaviconAtTheFinalOrigin() {
        NetworkLinkFetcherFixture f;
        f.server.route("/", html("<title>No icons declared</title>"));
        f.server.route("/favicon.ico", image(encoded(32, 32, "ICO"), "image/x-icon"));
        const auto gotResult = f.fetch(f.server.url("/"));
        const auto* got = page(gotResult);
        QVERIFY(got);
        QCOMPARE(got->icon.size(), QSize(32, 32));
        QVERIFY(got->image.isNull());
    }

    void redirectChainEndsAtTheFinalPageAndLinksResolveThere() {
        NetworkLinkFetcherFixture f;
        f.server.redirect("/start", "/hop1", 301);
        f.server.redirect("/hop1", f.server.url("/hop2").toLatin1(), 302);
        f.server.redirect("/hop2", "/final/page", 307);
        f.server.route("/final/page", html(R"(<meta property="og:image" content="hero.png">)"));
        f.server.route("/final/hero.png", image(encoded(10, 10, "PNG")));
        const auto gotResult = f.fetch(f.server.url("/start"));
        const auto* got = page(gotResult);
        QVERIFY(got);
        QCOMPARE(got->resolvedUrl, f.server.url("/final/page"));
        QVERIFY(!got->title);
        QCOMPARE(got->image.size(), QSize(10, 10));
        QCOMPARE(f.server.requestCount("/final/hero.png"), 1);
    }

    void redirects_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("reached");
        QTest::newRow("five redirects") << 5 << true;
        QTest::newRow("six redirects") << 6 << false;
    }
    void redirects() {
        QFETCH(int, hops);
        QFETCH(bool, reached);
        NetworkLinkFetcherFixture f;
        for (int i = 0; i < hops; ++i)
            f.server.redirect("/r" + QByteArray::number(i), "/r" + QByteArray::number(i + 1));
        f.server.route("/r" + QByteArray::number(hops), html("<title>End</title>"));
        const auto result = f.fetch(f.server.url("/r0"));
        QCOMPARE(page(result) != nullptr, reached);
        QCOMPARE(f.server.requestCount("/r" + QByteArray::number(hops)), reached ? 1 : 0);
    }

    void redirectToAnotherSchemeOrAPrivateAddressIsRefused_data() {
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("file") << QByteArray("file:///etc/passwd");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/x");
        QTest::newRow("private") << QByteArray("http://192.168.1.1/admin");
        QTest::newRow("metadata service") << QByteArray("http://169.254.169.254/latest");
    }
    void redirectToAnotherSchemeOrAPrivateAddressIsRefused() {
        QFETCH(QByteArray, location);
        NetworkLinkFetcherFixture f;
        f.server.redirect("/go", location);
        const auto failedResult = f.fetch(f.server.url("/go"));
        const auto* failed = failure(failedResult);
        QVERIFY(failed);
        QCOMPARE(failed->kind, LinkFetchFailure::Kind::passing);
        QCOMPARE(f.server.totalRequests(), 1);
    }

    void loopbackIsRefusedByDefault() {
        LocalHttpServer server;
        server.route("/", html("<title>Local</title>"));
        QObject context;
        QtExecutor executor(&context);
        NetworkLinkFetcher fetcher(executor, test::linkFetchOptions(quick(), false));
        std::optional<LinkFetchResult> result;
        QEventLoop loop;
        fetcher.fetch(server.url("/"), [&](LinkFetchResult r) {
            result = std::move(r);
            loop.quit();
        });
        loop.exec();
        QVERIFY(failure(result));
        QCOMPARE(server.totalRequests(), 0);
    }

    // A name pinned to this machine, as an /etc/hosts line or a public name pointing home
    // would: refused at the connection, before the server sees a request, even with the
    // tests' loopback allowance.
    void nameThatLeadsHomeIsRefusedBeforeAnyRequest_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowLoopback");
        QTest::newRow("loopback") << "127.0.0.1" << false;
        QTest::newRow("loopback, tests' allowance on") << "127.0.0.1" << true;
        QTest::newRow("mapped loopback") << "[::ffff:127.0.0.1]" << true;
    }
    void nameThatLeadsHomeIsRefusedBeforeAnyRequest() {
        QFETCH(QString, address);
        QFETCH(bool, allowLoopback);
        LocalHttpServer server;
        server.route("/", html("<title>Local</title>"));
        QObject context;
        QtExecutor executor(&context);
        const QString host = QStringLiteral("preview.example.com");
        NetworkLinkFetcher fetcher(
            executor, test::linkFetchOptions(
                          quick(), allowLoopback,
                          {QStringLiteral("%1:%2:%3").arg(host).arg(server.port()).arg(address)}));
        std::optional<LinkFetchResult> result;
        QEventLoop loop;
        fetcher.fetch(QStringLiteral("http://%1:%2/").arg(host).arg(server.port()),
                      [&](LinkFetchResult r) {
                          result = std::move(r);
                          loop.quit();
                      });
        QTimer::singleShot(15s, &loop, &QEventLoop::quit);
        loop.exec();
        const auto* failed = failure(result);
        QVERIFY(failed);
        QCOMPARE(failed->kind, LinkFetchFailure::Kind::passing);
        QVERIFY2(failed->description.contains(QStringLiteral("local or private")),
                 qPrintable(failed->description));
        QCOMPARE(server.totalRequests(), 0);
    }

    void redirectToANameThatLeadsHomeIsRefused() {
        LocalHttpServer home;
        home.route("/admin", html("<title>Router admin</title>"));
        const QString host = QStringLiteral("innocent.example.org");
        NetworkLinkFetcherFixture f(test::linkFetchOptions(
            quick(), true, {QStringLiteral("%1:%2:127.0.0.1").arg(host).arg(home.port())}));
        f.server.redirect(
            "/go", QStringLiteral("http://%1:%2/admin").arg(host).arg(home.port()).toLatin1());
        const auto failedResult = f.fetch(f.server.url("/go"));
        const auto* failed = failure(failedResult);
        QVERIFY(failed);
        QVERIFY2(failed->description.contains(QStringLiteral("local or private")),
                 qPrintable(failed->description));
        QCOMPARE(f.server.totalRequests(), 1);
        QCOMPARE(home.totalRequests(), 0);
    }

    void localhostStillReachesTheTestServerWithTheAllowance() {
        NetworkLinkFetcherFixture f;
        f.server.route("/", html("<title>Named loopback</title>"));
        const auto gotResult = f.fetch(QStringLiteral("http://localhost:%1/").arg(f.server.port()));
        const auto* got = page(gotResult);
        QVERIFY(got);
        QCOMPARE(got->title, std::optional<QString>(QStringLiteral("Named loopback")));
    }

    // A server whose certificate nobody vouches for: had the page been read, certificates
    // would go unchecked.
    void untrustedCertificateIsRefusedBeforeTheRequest() {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend for the test server");
        QSslServer tls;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(QByteArray(selfSignedCertificate)));
        config.setPrivateKey(QSslKey(QByteArray(selfSignedKey), QSsl::Ec));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.setSslConfiguration(config);
        QVERIFY(tls.listen(QHostAddress::LocalHost, 0));
        int requests = 0;
        QObject::connect(&tls, &QTcpServer::pendingConnectionAvailable, &tls, [&] {
            while (auto* socket = qobject_cast<QSslSocket*>(tls.nextPendingConnection())) {
                QObject::connect(socket, &QSslSocket::readyRead, socket, [&requests, socket] {
                    socket->readAll();
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                  "Content-Length: 22\r\nConnection: close\r\n\r\n"
                                  "<title>Trusted</title>");
                });
            }
        });
        NetworkLinkFetcherFixture f;
        const auto failedResult =
            f.fetch(QStringLiteral("https://localhost:%1/").arg(tls.serverPort()));
        const auto* failed = failure(failedResult);
        QVERIFY(failed);
        QCOMPARE(failed->kind, LinkFetchFailure::Kind::passing);
        QCOMPARE(requests, 0);
    }

    void answers_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("definite");
        QTest::newRow("not found") << 404 << true;
        QTest::newRow("gone") << 410 << true;
        QTest::newRow("too many requests") << 429 << false;
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("unavailable") << 503 << false;
    }
    void answers() {
        QFETCH(int, code);
        QFETCH(bool, definite);
        NetworkLinkFetcherFixture f;
        f.server.route("/", status(code));
        const auto failedResult = f.fetch(f.server.url("/"));
        const auto* failed = failure(failedResult);
        QVERIFY(failed);
        QCOMPARE(failed->kind == LinkFetchFailure::Kind::definite, definite);
    }

    void unknownHostIsADefiniteFailure() {
        NetworkLinkFetcherFixture f;
        const auto failedResult = f.fetch(QStringLiteral("http://no-such-host.invalid/"));
        const auto* failed = failure(failedResult);
        QVERIFY(failed);
        QCOMPARE(failed->kind, LinkFetchFailure::Kind::definite);
    }

    void stalledAnswerTimesOut() {
        NetworkLinkFetcherFixture f;
        f.server.route("/slow", {200, "text/html", {}, {}, LocalHttpServer::Mode::stall});
        const auto failedResult = f.fetch(f.server.url("/slow"));
        const auto* failed = failure(failedResult);
        QVERIFY(failed);
        QCOMPARE(failed->kind, LinkFetchFailure::Kind::passing);
    }

    void stalledIconDoesNotHoldThePage() {
        NetworkLinkFetcherFixture f;
        f.server.route("/", html(R"(<title>T</title><link rel=icon href="/stall.png">)"));
        f.server.route("/stall.png", {200, "image/png", {}, {}, LocalHttpServer::Mode::stall});
        const auto gotResult = f.fetch(f.server.url("/"));
        const auto* got = page(gotResult);
        QVERIFY(got);
        QCOMPARE(got->title, std::optional<QString>(QStringLiteral("T")));
        QVERIFY(got->icon.isNull());
    }

    void endlessBodyIsCutAndWhatArrivedIsRead() {
        NetworkLinkFetcherFixture f;
        f.server.route(
            "/endless",
            {200, "text/html", "<title>Endless</title><p>", {}, LocalHttpServer::Mode::endless});
        const auto gotResult = f.fetch(f.server.url("/endless"));
        const auto* got = page(gotResult);
        QVERIFY(got);
        QCOMPARE(got->title, std::optional<QString>(QStringLiteral("Endless")));
    }

    void compressionBombIsCutOff() {
        NetworkLinkFetcherFixture f;
        LocalHttpServer::Response bomb =
            html(LocalHttpServer::deflatedZeros(200 * 1024 * 1024, "<title>Bomb</title><p>"));
        bomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
        f.server.route("/bomb", bomb);
        LocalHttpServer::Response heroBomb =
            image(LocalHttpServer::deflatedZeros(200 * 1024 * 1024));
        heroBomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
        f.server.route("/hero.png", heroBomb);
        f.server.route("/bomb2", html("<meta property=og:image content=/hero.png>"));
        // A page that inflates a thousandfold is no page: it fails, and soon.
        const auto bombResult = f.fetch(f.server.url("/bomb"));
        const auto* failed = failure(bombResult);
        QVERIFY(failed);
        QCOMPARE(failed->kind, LinkFetchFailure::Kind::passing);
        const auto secondResult = f.fetch(f.server.url("/bomb2"));
        const auto* second = page(secondResult);
        QVERIFY(second && second->image.isNull());
        QCOMPARE(f.server.requestCount("/hero.png"), 1);
    }

    void pagesThatAreNotHtml_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("json") << QByteArray("application/json")
                              << QByteArray(R"({"title":"<title>x</title>"})");
        QTest::newRow("image") << QByteArray("image/png") << encoded(50, 50, "PNG");
    }
    void pagesThatAreNotHtml() {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        NetworkLinkFetcherFixture f;
        f.server.route("/thing", {200, type, body, {}, LocalHttpServer::Mode::normal});
        const auto gotResult = f.fetch(f.server.url("/thing"));
        const auto* got = page(gotResult);
        QVERIFY(got);
        QVERIFY(!got->title && got->icon.isNull() && got->image.isNull());
        QCOMPARE(f.server.totalRequests(), 1);
    }

    void oversizedImageIsDropped() {
        NetworkLinkFetcherFixture f;
        f.server.route("/", html(R"(<meta property="og:image" content="/huge.png">)"));
        f.server.route("/huge.png", image(test::pngClaiming(30000, 30000)));
        const auto gotResult = f.fetch(f.server.url("/"));
        const auto* got = page(gotResult);
        QVERIFY(got && got->image.isNull());
        QCOMPARE(f.server.requestCount("/huge.png"), 1);
    }

    void noCookiesAndNoCredentialsGoOut() {
        NetworkLinkFetcherFixture f;
        LocalHttpServer::Response withCookie = html(R"(<link rel=icon href="/i.png">)");
        withCookie.headers.append(
            qMakePair(QByteArray("Set-Cookie"), QByteArray("session=secret; Path=/")));
        f.server.route("/", withCookie);
        LocalHttpServer::Response challenge = status(401);
        challenge.headers.append(
            qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"x\"")));
        f.server.route("/i.png", challenge);
        f.fetch(f.server.url("/"));
        QVERIFY(f.server.requestCount("/i.png") == 1);
        QVERIFY(!f.server.lastHeaders("/i.png").contains("cookie"));
        QVERIFY(!f.server.lastHeaders("/i.png").contains("authorization"));
    }

    void cacheFetchesALinkOnceAndKeepsItAcrossRuns() {
        NetworkLinkFetcherFixture f;
        test::TempDir temp;
        const QString folder = QString::fromStdString(temp.path().string());
        f.server.route("/", html(R"(<title>Once</title><link rel=icon href="/i.png">)"));
        f.server.route("/i.png", image(encoded(40, 40, "PNG")));
        const QString url = f.server.url("/");
        {
            WebMetadataCache cache({f.executor, SystemClock::shared(), f.fetcher, folder});
            QEventLoop loop;
            const auto connection = cache.updateTick.changed.connect([&](int) { loop.quit(); });
            cache.fetch(url, false);
            cache.fetch(url, false);
            QTimer::singleShot(15s, &loop, &QEventLoop::quit);
            loop.exec();
            QCOMPARE(cache.cachedMetadata(url)->title,
                     std::optional<QString>(QStringLiteral("Once")));
            QCOMPARE(f.server.requestCount("/"), 1);
            f.executor.waitForBackgroundWork(); // the disk save
        }
        WebMetadataCache later({f.executor, SystemClock::shared(), f.fetcher, folder});
        later.fetch(url, false);
        QVERIFY(!later.isInFlight(url));
        QCOMPARE(later.cachedMetadata(url)->icon.size(), QSize(40, 40));
        QCOMPARE(f.server.requestCount("/"), 1);
    }
};

TANDLE_QTEST_GUILESS_MAIN(NetworkLinkFetcherTest);
#include "NetworkLinkFetcherTest.moc"
