#pragma once

#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Published.h"
#include "tandle/links/LinkMetadataFetcher.h"
#include "tandle/links/WebMetadata.h"
#include "tandle/system/MemoryCache.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tandle {

// Link previews for the views: a bounded memory cache in front of the preview files on disk and
// a fetcher that reaches the network. Keyed by the link's text exactly as written. Every change
// of the memory contents bumps `updateTick`, so views redraw and ask again for their own link.
// Main thread only; disk saves run in the background.
class WebMetadataCache {
public:
    static constexpr std::size_t countLimit = 150;
    static constexpr std::int64_t totalCostLimit = 33'554'432;
    // Four bytes a pixel of a 128 × 128 icon and of a 1200 × 1200 image.
    static constexpr std::int64_t iconCost = 65'536;
    static constexpr std::int64_t imageCost = 5'760'000;
    static constexpr double freshSeconds = 604'800;
    // A record dated further ahead than this came from a wrong clock and is not trusted.
    static constexpr double futureToleranceSeconds = 86'400;
    // How long a failure that may heal by itself (offline, time-out, 5xx) is remembered.
    static constexpr double passingFailureSeconds = 3600;
    static constexpr int iconPixelSize = 128;
    static constexpr int heroPixelSize = 1200;

    struct Options {
        Executor& executor;
        const Clock& clock;
        LinkMetadataFetcher& fetcher;
        // Created here; empty keeps everything in memory.
        QString diskDirectory;
        double jobDeadlineSeconds = 20;
    };

    explicit WebMetadataCache(Options options);
    ~WebMetadataCache();
    WebMetadataCache(const WebMetadataCache&) = delete;
    WebMetadataCache& operator=(const WebMetadataCache&) = delete;

    // The memory entry for the link; never reads the disk, never starts a fetch.
    std::optional<WebMetadata> cachedMetadata(const QString& url) const;
    // Makes sure a record for the link will be in memory: from memory, from disk, else from the
    // network. Returns at once. `isNakedDomain` only decides a failure record's isValidWebsite.
    void fetch(const QString& url, bool isNakedDomain);
    // Empties the memory (the disk and running fetches stay) and bumps `updateTick`.
    void clearMemoryCache();

    bool isInFlight(const QString& url) const { return inFlight_.count(url) != 0; }
    const QString& diskDirectory() const { return diskDirectory_; }

    static std::int64_t cost(const WebMetadata& metadata);
    // Younger than seven days and not more than a day ahead of `now`.
    static bool isFresh(double fetchedAt, double now);

    Published<int> updateTick{0};

private:
    struct CachedObject {
        WebMetadata metadata;
        // Monotonic time after which a passing failure counts as absent.
        std::optional<double> expiresAt;
    };
    struct Job {
        std::uint64_t id = 0;
        std::uint64_t ticket = 0;
        bool isNakedDomain = false;
    };

    std::optional<CachedObject> liveEntry(const QString& url) const;
    void storeInMemory(WebMetadata metadata, const QString& url,
                       std::optional<double> expiresAt = std::nullopt);
    void finish(const QString& url, std::uint64_t jobId, LinkFetchResult result);
    void succeed(const QString& url, FetchedLinkMetadata fetched);
    void fail(const QString& url, bool isNakedDomain, const LinkFetchFailure& failure);
    void saveInBackground(const WebMetadata& metadata);

    Executor& executor_;
    const Clock& clock_;
    LinkMetadataFetcher& fetcher_;
    QString diskDirectory_;
    double jobDeadlineSeconds_;
    mutable MemoryCache<QString, CachedObject> cache_;
    std::unordered_map<QString, Job> inFlight_;
    std::uint64_t nextJobId_ = 1;
    std::shared_ptr<bool> alive_;
};

} // namespace tandle
