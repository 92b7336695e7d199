#include "tandle/links/NetworkLinkFetcher.h"

#include "tandle/links/LinkFetchJob.h"

#include <QCoreApplication>
#include <QTimer>

namespace tandle {

namespace {

QString helperProgram(const QString& configured) {
    if (!configured.isEmpty())
        return configured;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QLatin1String(NetworkLinkFetcher::helperName);
}

} // namespace

NetworkLinkFetcher::NetworkLinkFetcher(Executor& executor, Options options)
    : executor_(executor),
      options_(std::move(options)), helper_{helperProgram(options_.helperProgram),
                                            options_.allowLoopback, options_.resolveOverrides} {}

NetworkLinkFetcher::~NetworkLinkFetcher() {
    // The jobs' helpers are stopped before the rest goes.
    jobs_.clear();
}

std::uint64_t NetworkLinkFetcher::fetch(const QString& url, Completion done) {
    const std::uint64_t ticket = nextTicket_++;
    auto job = std::make_unique<LinkFetchJob>(
        helper_, executor_, options_.deadlines, url,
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
