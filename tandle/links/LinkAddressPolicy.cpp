#include "tandle/links/LinkAddressPolicy.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <iterator>

namespace tandle {

namespace {

QString bareHost(const QUrl& url) {
    QString host = url.host().toLower();
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return host;
}

bool inRange(quint32 address, quint32 network, int prefix) {
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    return (address & mask) == (network & mask);
}

bool isLocalIPv4(quint32 a) {
    return inRange(a, 0x00000000, 8) ||  // "this" network
           inRange(a, 0x0A000000, 8) ||  // 10/8
           inRange(a, 0x64400000, 10) || // carrier-grade NAT
           inRange(a, 0x7F000000, 8) ||  // loopback
           inRange(a, 0xA9FE0000, 16) || // link-local
           inRange(a, 0xAC100000, 12) || // 172.16/12
           inRange(a, 0xC0A80000, 16) || // 192.168/16
           a >= 0xE0000000;              // multicast, reserved, broadcast
}

// The IPv4 address in four bytes of an IPv6 address.
quint32 embeddedIPv4(const quint8* bytes) {
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 |
           quint32(bytes[3]);
}

// IPv6 addresses that a gateway turns into IPv4 ones: NAT64 (64:ff9b::/96 carries the IPv4
// address last; 64:ff9b:1::/48 is for local use only) and 6to4 (2002::/16 carries it after the
// prefix). They lead wherever the address they carry does.
bool isLocalTranslatedIPv6(const Q_IPV6ADDR& address) {
    const quint8* bytes = address.c;
    if (bytes[0] == 0x20 && bytes[1] == 0x02)
        return isLocalIPv4(embeddedIPv4(bytes + 2));
    static constexpr quint8 nat64[] = {0x00, 0x64, 0xFF, 0x9B};
    if (!std::equal(std::begin(nat64), std::end(nat64), bytes))
        return false;
    if (std::all_of(bytes + 4, bytes + 12, [](quint8 b) { return b == 0; }))
        return isLocalIPv4(embeddedIPv4(bytes + 12));
    return bytes[4] == 0x00 && bytes[5] == 0x01;
}

// Any IPv4 spelling the system resolver accepts ("127.1", "0x7f.0.0.1", "2130706433").
std::optional<quint32> ipv4Literal(const QString& host) {
    in_addr address{};
    const QByteArray text = host.toLatin1();
    if (host.isEmpty() || ::inet_aton(text.constData(), &address) == 0)
        return std::nullopt;
    return ntohl(address.s_addr);
}

bool isLoopbackLiteral(const QString& host) {
    if (const auto v4 = ipv4Literal(host))
        return inRange(*v4, 0x7F000000, 8);
    const QHostAddress address(host);
    return address.protocol() == QAbstractSocket::IPv6Protocol && address.isLoopback();
}

} // namespace

bool LinkAddressPolicy::isLoopbackHost(const QString& host) {
    return host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")) ||
           isLoopbackLiteral(host);
}

bool LinkAddressPolicy::isLocalAddressLiteral(const QString& host) {
    if (const auto v4 = ipv4Literal(host))
        return isLocalIPv4(*v4);
    const QHostAddress address(host);
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return isLocalIPv4(v4);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    const bool unspecified = address == QHostAddress(QHostAddress::AnyIPv6);
    const bool uniqueLocal = (bytes[0] & 0xFE) == 0xFC;                         // fc00::/7
    const bool linkOrSiteLocal = bytes[0] == 0xFE && (bytes[1] & 0x80) == 0x80; // fe80::/9
    const bool multicast = bytes[0] == 0xFF;
    return unspecified || address.isLoopback() || uniqueLocal || linkOrSiteLocal || multicast ||
           isLocalTranslatedIPv6(bytes);
}

QString LinkAddressPolicy::refusal(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("Only http and https links are fetched.");
    const QString host = bareHost(url);
    if (host.isEmpty())
        return QStringLiteral("The link has no host.");
    if (!url.userInfo().isEmpty())
        return QStringLiteral("Links with credentials are not fetched.");
    if (allowLoopback_ && isLoopbackHost(host))
        return {};
    if (isLoopbackHost(host) || isLocalAddressLiteral(host))
        return QStringLiteral("Local and private addresses are not fetched.");
    return {};
}

QString LinkAddressPolicy::connectionRefusal(const sockaddr* address, const QUrl& url) const {
    const QHostAddress connected(address);
    if (connected.isNull())
        return QStringLiteral("Only IPv4 and IPv6 addresses are reached.");
    const QString literal = connected.toString();
    if (allowLoopback_ && isLoopbackHost(bareHost(url)) && isLoopbackLiteral(literal))
        return {};
    if (isLocalAddressLiteral(literal))
        return QStringLiteral("The link leads to a local or private address: ") + literal;
    return {};
}

QString LinkAddressPolicy::redirectRefusal(const QUrl& from, const QUrl& to) const {
    if (from.scheme().toLower() == QLatin1String("https") &&
        to.scheme().toLower() != QLatin1String("https"))
        return QStringLiteral("A redirect from https to another scheme was refused.");
    return refusal(to);
}

} // namespace tandle
