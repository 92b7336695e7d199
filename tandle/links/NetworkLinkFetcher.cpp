#include "tandle/links/NetworkLinkFetcher.h"

#include "tandle/links/CurlSession.h"
#include "tandle/links/LinkFetchJob.h"

#include <QTimer>

namespace tandle {

NetworkLinkFetcher::NetworkLinkFetcher(Executor& executor, Options options)
    : executor_(executor), options_(std::move(options)), policy_(options_.allowLoopback) {}

CurlSession& NetworkLinkFetcher::session() {
    if (!session_)
        session_ = std::make_unique<CurlSession>(options_.resolveOverrides);
    return *session_;
}

NetworkLinkFetcher::~NetworkLinkFetcher() {
    // The jobs' transfers leave the session before it goes.
    jobs_.clear();
}

std::uint64_t NetworkLinkFetcher::fetch(const QString& url, Completion done) {
    const std::uint64_t ticket = nextTicket_++;
    auto job = std::make_unique<LinkFetchJob>(
        session(), policy_, executor_, options_.deadlines, url,
        [this, ticket, done = std::move(done)](LinkFetchResult result) {
            // The job is still on the stack: it goes once control is back in the event loop.
            QTimer::singleShot(0, &context_, [this, ticket] { jobs_.erase(ticket); });
            done(std::move(result));
        });
    jobs_.emplace(ticket, std::move(job));
    return ticket;
}

void NetworkLinkFetcher::cancel(std::uint64_t ticket) {
    jobs_.erase(ticket);
}

} // namespace tandle
