#pragma once

#include <QString>
#include <QUrl>

struct sockaddr;

namespace tandle {

// Which addresses a link preview may reach. Previews start by merely highlighting a clipping, so
// they must not become a way to poke at the user's own machine or network: only http and https,
// no credentials, and no loopback, private or link-local address literal nor "localhost". A
// host name passes here; the address it leads to is checked as each connection opens.
class LinkAddressPolicy {
public:
    // `allowLoopback` lets links that name 127.0.0.0/8, ::1 or "localhost" reach a loopback
    // address, for tests on a local server; a name that only resolves there stays refused.
    explicit LinkAddressPolicy(bool allowLoopback = false) : allowLoopback_(allowLoopback) {}

    // Why `url` may not be fetched; empty when it may.
    QString refusal(const QUrl& url) const;
    // Why a connection for `url` may not go to `address` (an IPv4 or IPv6 socket address, the
    // one the host name resolved to); empty when it may.
    QString connectionRefusal(const sockaddr* address, const QUrl& url) const;
    // A redirect from `from` to `to`: the same rules, and never from https down to http.
    QString redirectRefusal(const QUrl& from, const QUrl& to) const;

    static bool isLoopbackHost(const QString& host);
    // Loopback, private, link-local, unspecified, multicast and reserved address literals, also
    // inside the IPv6 forms that carry an IPv4 address (mapped, NAT64, 6to4).
    static bool isLocalAddressLiteral(const QString& host);

private:
    bool allowLoopback_;
};

} // namespace tandle
