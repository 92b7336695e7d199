#pragma once

#include "core/support/Executor.h"
#include "tandle/links/LinkDownloadProcess.h"
#include "tandle/links/LinkMetadataFetcher.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tandle {

class LinkFetchJob;

// The real fetcher of link previews: each GET runs in the link-fetch helper (libcurl under the
// address policy, checked again at every connection), the page is read by libxml2 and the
// images decoded on worker threads. No cookies are kept or sent. Main thread.
class NetworkLinkFetcher final : public LinkMetadataFetcher {
public:
    struct Options {
        LinkFetchDeadlines deadlines;
        // Lets links naming 127.0.0.1 or "localhost" through: for tests on a local server only.
        bool allowLoopback = false;
        // Names pinned to addresses ("host:port:address"): for tests only.
        QStringList resolveOverrides = {};
        // The link-fetch helper; empty for the one next to the running program.
        QString helperProgram = {};
    };

    // The helper's name, installed next to the program.
    static constexpr const char* helperName = "tandle-link-fetch";

    NetworkLinkFetcher(Executor& executor, Options options);
    explicit NetworkLinkFetcher(Executor& executor) : NetworkLinkFetcher(executor, Options{}) {}
    ~NetworkLinkFetcher() override;

    std::uint64_t fetch(const QString& url, Completion done) override;
    void cancel(std::uint64_t ticket) override;

    std::size_t runningJobs() const { return jobs_.size(); }

private:
    Executor& executor_;
    Options options_;
    LinkDownloadProcess::Helper helper_;
    // Scheduled clean-ups of finished jobs end with the fetcher.
    QObject context_;
    std::unordered_map<std::uint64_t, std::unique_ptr<LinkFetchJob>> jobs_;
    std::uint64_t nextTicket_ = 1;
};

} // namespace tandle
