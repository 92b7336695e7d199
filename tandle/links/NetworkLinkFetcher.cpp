#include "tandle/links/NetworkLinkFetcher.h"

#include "tandle/links/LinkFetchJob.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTimer>

namespace tandle {

namespace {

// Keeps nothing and gives nothing: previews are fetched as a stranger.
class RefusingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

} // namespace

NetworkLinkFetcher::NetworkLinkFetcher(Executor& executor, Options options)
    : executor_(executor), options_(options), policy_(options.allowLoopback) {}

QNetworkAccessManager& NetworkLinkFetcher::network() {
    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
        network_->setCookieJar(new RefusingCookieJar(network_.get()));
        network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // No answer to a server's or proxy's request for credentials: the request then fails.
    }
    return *network_;
}

NetworkLinkFetcher::~NetworkLinkFetcher() {
    jobs_.clear();
}

std::uint64_t NetworkLinkFetcher::fetch(const QString& url, Completion done) {
    const std::uint64_t ticket = nextTicket_++;
    auto job = std::make_unique<LinkFetchJob>(
        network(), policy_, executor_, options_.deadlines, url,
        [this, ticket, done = std::move(done)](LinkFetchResult result) {
            // The job is still on the stack: it goes once control is back in the event loop.
            QTimer::singleShot(0, network_.get(), [this, ticket] { jobs_.erase(ticket); });
            done(std::move(result));
        });
    jobs_.emplace(ticket, std::move(job));
    return ticket;
}

void NetworkLinkFetcher::cancel(std::uint64_t ticket) {
    jobs_.erase(ticket);
}

} // namespace tandle
