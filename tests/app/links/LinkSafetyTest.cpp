/*
 * Tests the two guards around link previews: which addresses may be fetched, and which image bytes
 * may be decoded. LinkAddressPolicy is asked at three points, namely for a link, for the socket
 * address a connection would really use, and for a redirect, and an empty refusal means
 * permission. The link and connection tables run each row twice, with loopback forbidden and then
 * allowed, to show how little that switch opens. LinkImageDecoder gets real encoded images and PNG
 * headers with no pixels behind them, and must return a scaled image or a null one.
 */
#include "support/QtTestRegistry.h"
#include "tandle/links/LinkAddressPolicy.h"
#include "tandle/links/LinkImageDecoder.h"
#include "tests/app/links/ClaimedPng.h"

#include <QBuffer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace tandle;

namespace {

// The buffer writes straight into bytes, so the encoded image is there once save() returns. The
// format is a Qt writer name such as "PNG" or "JPEG".
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A new QImage holds undefined pixels until it is filled.
QImage redImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// The socket address of an IPv4 or IPv6 literal, as the resolver hands it to a connection.
sockaddr_storage socketAddress(const QString& literal) {
    // Zeroed so that the family stays 0 when the text is neither kind of literal; connections()
    // checks for that. v4 and v6 are two views of the same bytes.
    sockaddr_storage storage{};
    const QByteArray text = literal.toLatin1();
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, text.constData(), &v4->sin_addr) == 1)
        v4->sin_family = AF_INET;
    else if (::inet_pton(AF_INET6, text.constData(), &v6->sin6_addr) == 1)
        v6->sin6_family = AF_INET6;
    return storage;
}

} // namespace

// Qt Test runs each private slot as a test, and one with a partner ending in _data once per row of
// that table.
class LinkSafetyTest : public QObject {
    Q_OBJECT

private slots:
    void addresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("allowedWithLoopback");
        QTest::newRow("public https") << "https://example.com/a" << true << true;
        QTest::newRow("public http") << "http://93.184.216.34/" << true << true;
        QTest::newRow("public v6") << "http://[2606:2800:220:1::]/" << true << true;
        QTest::newRow("ftp") << "ftp://example.com/" << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << false;
        QTest::newRow("no host") << "http:///x" << false << false;
        QTest::newRow("credentials") << "https://user:pw@example.com/" << false << false;
        QTest::newRow("localhost") << "http://localhost:8080/" << false << true;
        QTest::newRow("LOCALHOST with dot") << "http://LOCALHOST./" << false << true;
        QTest::newRow("sub.localhost") << "http://app.localhost/" << false << true;
        QTest::newRow("loopback") << "http://127.0.0.1/" << false << true;
        // In the short form the last number fills the remaining bytes, so 127.1 means 127.0.0.1.
        QTest::newRow("loopback short") << "http://127.1/" << false << true;
        QTest::newRow("loopback decimal") << "http://2130706433/" << false << true;
        QTest::newRow("loopback hex") << "http://0x7f.0.0.1/" << false << true;
        QTest::newRow("loopback v6") << "http://[::1]/" << false << true;
        QTest::newRow("unspecified") << "http://0.0.0.0/" << false << false;
        QTest::newRow("ten") << "http://10.1.2.3/" << false << false;
        QTest::newRow("172.16") << "http://172.20.0.1/" << false << false;
        QTest::newRow("172.32 is public") << "http://172.32.0.1/" << true << true;
        QTest::newRow("192.168") << "http://192.168.1.1/" << false << false;
        QTest::newRow("link-local") << "http://169.254.169.254/latest" << false << false;
        QTest::newRow("carrier NAT") << "http://100.64.0.1/" << false << false;
        QTest::newRow("broadcast") << "http://255.255.255.255/" << false << false;
        QTest::newRow("v6 unique local") << "http://[fd00::1]/" << false << false;
        QTest::newRow("v6 link-local") << "http://[fe80::1]/" << false << false;
        QTest::newRow("v6 mapped private") << "http://[::ffff:192.168.0.1]/" << false << false;
        QTest::newRow("v6 mapped loopback") << "http://[::ffff:127.0.0.1]/" << false << true;
        QTest::newRow("NAT64 loopback") << "http://[64:ff9b::7f00:1]/" << false << false;
        QTest::newRow("NAT64 private") << "http://[64:ff9b::c0a8:101]/" << false << false;
        QTest::newRow("NAT64 metadata service")
            << "http://[64:ff9b::169.254.169.254]/" << false << false;
        QTest::newRow("NAT64 public") << "http://[64:ff9b::5db8:d822]/" << true << true;
        // The same public IPv4 address under the local-use prefix 64:ff9b:1::/48 is refused, so
        // here the prefix decides.
        QTest::newRow("local-use NAT64") << "http://[64:ff9b:1::5db8:d822]/" << false << false;
        // 6to4 keeps the IPv4 address in the second and third groups, right after 2002: c0a8:101
        // is 192.168.1.1.
        QTest::newRow("6to4 private") << "http://[2002:c0a8:101::1]/" << false << false;
        QTest::newRow("6to4 loopback") << "http://[2002:7f00:1::]/" << false << false;
        QTest::newRow("6to4 public") << "http://[2002:5db8:d822::1]/" << true << true;
        // A leading digit must not make a host name count as a numeric address.
        QTest::newRow("name starting with digits") << "http://1password.com/" << true << true;
    }
    void addresses() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QFETCH(bool, allowedWithLoopback);
        QCOMPARE(LinkAddressPolicy().refusal(QUrl(url)).isEmpty(), allowed);
        QCOMPARE(LinkAddressPolicy(true).refusal(QUrl(url)).isEmpty(), allowedWithLoopback);
    }

    void connections_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("allowedWithLoopback");
        // One ordinary name serves most rows, so that the result depends on the address it
        // resolved to.
        const QString name = QStringLiteral("http://preview.example.com/");
        QTest::newRow("public") << "93.184.216.34" << name << true << true;
        QTest::newRow("public v6") << "2606:2800:220:1::" << name << true << true;
        QTest::newRow("172.32 is public") << "172.32.0.1" << name << true << true;
        // Allowing loopback does not help here: the link has to name loopback itself, as localhost
        // or as a literal, before a connection may go there.
        QTest::newRow("name to loopback") << "127.0.0.1" << name << false << false;
        QTest::newRow("name to 127.3.2.1") << "127.3.2.1" << name << false << false;
        QTest::newRow("name to v6 loopback") << "::1" << name << false << false;
        QTest::newRow("name to mapped loopback") << "::ffff:127.0.0.1" << name << false << false;
        QTest::newRow("name to private") << "192.168.1.20" << name << false << false;
        QTest::newRow("name to ten") << "10.0.0.5" << name << false << false;
        QTest::newRow("name to 172.16") << "172.16.4.4" << name << false << false;
        QTest::newRow("name to link-local") << "169.254.169.254" << name << false << false;
        QTest::newRow("name to carrier NAT") << "100.64.1.1" << name << false << false;
        QTest::newRow("name to unspecified") << "0.0.0.0" << name << false << false;
        QTest::newRow("name to v6 unspecified") << "::" << name << false << false;
        QTest::newRow("name to multicast") << "224.0.0.251" << name << false << false;
        QTest::newRow("name to v6 multicast") << "ff02::fb" << name << false << false;
        QTest::newRow("name to unique local") << "fd12:3456::1" << name << false << false;
        QTest::newRow("name to v6 link-local") << "fe80::1" << name << false << false;
        QTest::newRow("name to mapped private") << "::ffff:10.1.1.1" << name << false << false;
        QTest::newRow("name to NAT64 ten") << "64:ff9b::a01:101" << name << false << false;
        QTest::newRow("name to NAT64 loopback") << "64:ff9b::7f00:1" << name << false << false;
        QTest::newRow("name to local-use NAT64") << "64:ff9b:1::808:808" << name << false << false;
        QTest::newRow("name to NAT64 public") << "64:ff9b::808:808" << name << true << true;
        QTest::newRow("name to 6to4 link-local") << "2002:a9fe:a9fe::1" << name << false << false;
        QTest::newRow("name to 6to4 private") << "2002:ac10:1::" << name << false << false;
        QTest::newRow("name to 6to4 public") << "2002:808:808::1" << name << true << true;
        QTest::newRow("localhost to loopback") << "127.0.0.1"
                                               << "http://localhost:8080/" << false << true;
        QTest::newRow("literal to itself") << "127.0.0.1"
                                           << "http://127.0.0.1:8080/" << false << true;
        // The name localhost earns access to loopback addresses only, not to whatever it resolves
        // to.
        QTest::newRow("localhost to private") << "192.168.0.1"
                                              << "http://localhost/" << false << false;
    }
    void connections() {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QFETCH(bool, allowedWithLoopback);
        const sockaddr_storage socket = socketAddress(address);
        // Stops a mistyped literal in the table from being taken for a refused address.
        QVERIFY(socket.ss_family != 0);
        const auto* connected = reinterpret_cast<const sockaddr*>(&socket);
        QCOMPARE(LinkAddressPolicy().connectionRefusal(connected, QUrl(url)).isEmpty(), allowed);
        QCOMPARE(LinkAddressPolicy(true).connectionRefusal(connected, QUrl(url)).isEmpty(),
                 allowedWithLoopback);
    }

    void redirectsNeverLeaveHttps() {
        const LinkAddressPolicy policy;
        const QUrl secure(QStringLiteral("https://example.com/"));
        // Going from https to http is refused although the target would be allowed as a link of
        // its own; the opposite direction, below, is fine.
        QVERIFY(
            !policy.redirectRefusal(secure, QUrl(QStringLiteral("http://example.com/"))).isEmpty());
        QVERIFY(
            policy.redirectRefusal(secure, QUrl(QStringLiteral("https://example.org/"))).isEmpty());
        QVERIFY(
            policy.redirectRefusal(QUrl(QStringLiteral("http://example.com/")), secure).isEmpty());
        QVERIFY(
            !policy.redirectRefusal(secure, QUrl(QStringLiteral("https://10.0.0.1/"))).isEmpty());
    }

    void decoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxSide");
        QTest::addColumn<QSize>("size");
        // maxSide is an upper bound and not a target: 100 by 50 already fits in 128 and is not
        // enlarged.
        QTest::newRow("small stays") << encoded(redImage(100, 50), "PNG") << 128 << QSize(100, 50);
        QTest::newRow("wide scaled")
            << encoded(redImage(2400, 1200), "JPEG") << 1200 << QSize(1200, 600);
        // The longer side sets the scale: 600 becomes 128, and 300 shrinks by the same ratio to
        // 64.
        QTest::newRow("tall scaled") << encoded(redImage(300, 600), "PNG") << 128 << QSize(64, 128);
        QTest::newRow("claims 30000 square") << test::pngClaiming(30000, 30000) << 1200 << QSize();
        // Only 163,850 pixels in total, so this claim is over the side limit alone.
        QTest::newRow("side over 16384") << test::pngClaiming(16385, 10) << 1200 << QSize();
        // 8000 by 8001 is 64,008,000 pixels, just past 64 million, while each side is well under
        // 16384.
        QTest::newRow("over 64 megapixels") << test::pngClaiming(8000, 8001) << 1200 << QSize();
        // The claimed size is modest, but with no pixel data behind the header the result must be
        // null and not a blank image.
        QTest::newRow("claims but has no pixels") << test::pngClaiming(100, 100) << 128 << QSize();
        QTest::newRow("not an image") << QByteArray("<html>") << 128 << QSize();
        QTest::newRow("empty") << QByteArray() << 128 << QSize();
    }
    void decoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxSide);
        QFETCH(QSize, size);
        const QImage image = LinkImageDecoder::decode(bytes, maxSide);
        // A null QImage reports 0 by 0, which differs from the invalid QSize() used in the table,
        // so null is mapped to QSize() first.
        QCOMPARE(image.isNull() ? QSize() : image.size(), size);
    }
};

TANDLE_QTEST_GUILESS_MAIN(LinkSafetyTest);
#include "LinkSafetyTest.moc"
