#pragma once

#include "tandle/links/LinkMetadataFetcher.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace tandle::test {

// A link fetcher that answers only when the test says so, recording what was asked.
class FakeLinkFetcher final : public LinkMetadataFetcher {
public:
    std::uint64_t fetch(const QString& url, Completion done) override {
        requested << url;
        const std::uint64_t ticket = next_++;
        pending_.emplace(ticket, Pending{url, std::move(done)});
        return ticket;
    }
    void cancel(std::uint64_t ticket) override {
        if (pending_.erase(ticket))
            cancelled.insert(ticket);
    }

    // Answers the oldest running fetch of `url`; false when there is none.
    bool answer(const QString& url, LinkFetchResult result) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->second.url != url)
                continue;
            auto done = std::move(it->second.done);
            pending_.erase(it);
            done(std::move(result));
            return true;
        }
        return false;
    }
    std::size_t running() const { return pending_.size(); }

    QStringList requested;
    std::set<std::uint64_t> cancelled;

private:
    struct Pending {
        QString url;
        Completion done;
    };
    std::map<std::uint64_t, Pending> pending_;
    std::uint64_t next_ = 1;
};

} // namespace tandle::test
