#include "tandle/links/LinkAddressPolicy.h"
#include "support/QtTestRegistry.h"
#include "tandle/links/LinkImageDecoder.h"
#include "tests/app/links/ClaimedPng.h"

#include <QBuffer>
#include <QtTest>

using namespace tandle;

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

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
        QTest::newRow("name starting with digits") << "http://1password.com/" << true << true;
    }
    void addresses() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QFETCH(bool, allowedWithLoopback);
        QCOMPARE(LinkAddressPolicy().refusal(QUrl(url)).isEmpty(), allowed);
        QCOMPARE(LinkAddressPolicy(true).refusal(QUrl(url)).isEmpty(), allowedWithLoopback);
    }

    void redirectsNeverLeaveHttps() {
        const LinkAddressPolicy policy;
        const QUrl secure(QStringLiteral("https://example.com/"));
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
        QTest::newRow("small stays") << encoded(filled(100, 50), "PNG") << 128 << QSize(100, 50);
        QTest::newRow("wide scaled")
            << encoded(filled(2400, 1200), "JPEG") << 1200 << QSize(1200, 600);
        QTest::newRow("tall scaled") << encoded(filled(300, 600), "PNG") << 128 << QSize(64, 128);
        QTest::newRow("claims 30000 square") << test::pngClaiming(30000, 30000) << 1200 << QSize();
        QTest::newRow("side over 16384") << test::pngClaiming(16385, 10) << 1200 << QSize();
        QTest::newRow("over 64 megapixels") << test::pngClaiming(8000, 8001) << 1200 << QSize();
        QTest::newRow("claims but has no pixels") << test::pngClaiming(100, 100) << 128 << QSize();
        QTest::newRow("not an image") << QByteArray("<html>") << 128 << QSize();
        QTest::newRow("empty") << QByteArray() << 128 << QSize();
    }
    void decoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxSide);
        QFETCH(QSize, size);
        const QImage image = LinkImageDecoder::decode(bytes, maxSide);
        QCOMPARE(image.isNull() ? QSize() : image.size(), size);
    }
};

TANDLE_QTEST_GUILESS_MAIN(LinkSafetyTest);
#include "LinkSafetyTest.moc"
