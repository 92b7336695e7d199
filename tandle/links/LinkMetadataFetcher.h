#pragma once

#include "tandle/links/LinkFetchFailure.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace tandle {

// How long each step of one link's preview may take. The whole job's deadline is kept by the
// link-preview cache, so a link never stays in flight whatever the fetcher does.
struct LinkFetchDeadlines {
    std::chrono::milliseconds page{8000};
    std::chrono::milliseconds icon{5000};
    std::chrono::milliseconds hero{8000};
    std::chrono::milliseconds job{20000};
};

// What a page gave: its title as the page names it, its final address after redirects, and its
// icon and main image already decoded small (null when there is none).
struct FetchedLinkMetadata {
    std::optional<QString> title;
    QString resolvedUrl;
    QImage icon;
    QImage image;
};

using LinkFetchResult = std::variant<FetchedLinkMetadata, LinkFetchFailure>;

// Fetches the metadata of one web page: the network side of the link-preview cache.
class LinkMetadataFetcher {
public:
    using Completion = std::function<void(LinkFetchResult)>;

    virtual ~LinkMetadataFetcher() = default;
    // Starts one fetch and returns its ticket. `done` runs once, later, on the main thread,
    // never from inside this call, and never after cancel() of the same ticket.
    virtual std::uint64_t fetch(const QString& url, Completion done) = 0;
    virtual void cancel(std::uint64_t ticket) = 0;
};

} // namespace tandle
