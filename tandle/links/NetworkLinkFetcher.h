#pragma once

#include "core/support/Executor.h"
#include "tandle/links/LinkAddressPolicy.h"
#include "tandle/links/LinkMetadataFetcher.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class QNetworkAccessManager;

namespace tandle {

class LinkFetchJob;

// The real fetcher of link previews: QtNetwork GETs under the address policy, the page read by
// libxml2 and the images decoded on worker threads. No cookies are kept or sent. Main thread.
class NetworkLinkFetcher final : public LinkMetadataFetcher {
public:
    struct Options {
        LinkFetchDeadlines deadlines;
        // Lets 127.0.0.1 and "localhost" through: for tests against a local server only.
        bool allowLoopback = false;
    };

    NetworkLinkFetcher(Executor& executor, Options options);
    explicit NetworkLinkFetcher(Executor& executor) : NetworkLinkFetcher(executor, Options{}) {}
    ~NetworkLinkFetcher() override;

    std::uint64_t fetch(const QString& url, Completion done) override;
    void cancel(std::uint64_t ticket) override;

    std::size_t runningJobs() const { return jobs_.size(); }

private:
    // Made for the first fetch: showing a panel must not wait for the network stack.
    QNetworkAccessManager& network();

    Executor& executor_;
    Options options_;
    LinkAddressPolicy policy_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unordered_map<std::uint64_t, std::unique_ptr<LinkFetchJob>> jobs_;
    std::uint64_t nextTicket_ = 1;
};

} // namespace tandle
