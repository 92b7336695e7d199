#pragma once

#include <QString>
#include <QUrl>

namespace tandle {

// Which addresses a link preview may reach. Previews start by merely highlighting a clipping, so
// they must not become a way to poke at the user's own machine or network: only http and https,
// no credentials, and no loopback, private or link-local address literal nor "localhost".
// Host names are not resolved here; a public name that resolves to a private address still passes.
class LinkAddressPolicy {
public:
    // `allowLoopback` lets 127.0.0.0/8, ::1 and "localhost" through, for tests on a local server.
    explicit LinkAddressPolicy(bool allowLoopback = false) : allowLoopback_(allowLoopback) {}

    // Why `url` may not be fetched; empty when it may.
    QString refusal(const QUrl& url) const;
    // A redirect from `from` to `to`: the same rules, and never from https down to http.
    QString redirectRefusal(const QUrl& from, const QUrl& to) const;

    static bool isLoopbackHost(const QString& host);
    // Loopback, private, link-local, unspecified, multicast and reserved address literals.
    static bool isLocalAddressLiteral(const QString& host);

private:
    bool allowLoopback_;
};

} // namespace tandle
