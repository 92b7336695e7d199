/*
 * Serves link previews from memory, then from disk, then from the network, with one job at a time
 * for each link. A fetch ends in finish(), called by the fetcher's answer or by the timeout,
 * whichever is first; it stores a success or a failure in memory and, except for passing failures,
 * on disk. Job ids in `inFlight_` decide which answer still counts, and `alive_` silences
 * callbacks that come after destruction. Each change in memory raises `updateTick`.
 */
#include "tandle/links/WebMetadataCache.h"

#include "tandle/links/WebMetadataDiskCache.h"

#include <QDebug>
#include <QUrl>

namespace tandle {

namespace {

QString hostOf(const QString& url) {
    return QUrl(url).host();
}

} // namespace

WebMetadataCache::WebMetadataCache(Options options)
    : executor_(options.executor), clock_(options.clock), fetcher_(options.fetcher),
      diskDirectory_(std::move(options.diskDirectory)),
      jobDeadlineSeconds_(options.jobDeadlineSeconds), cache_(countLimit, totalCostLimit),
      alive_(std::make_shared<bool>(true)) {
    // A folder that cannot be made only means reads find nothing and writes fail quietly.
    WebMetadataDiskCache::createDirectory(diskDirectory_);
}

// The fetcher must outlive the cache, as the running jobs are cancelled here.
WebMetadataCache::~WebMetadataCache() {
    *alive_ = false;
    for (const auto& [url, job] : inFlight_)
        fetcher_.cancel(job.ticket);
}

// A record without images costs 0, so only the count limit bounds such entries.
std::int64_t WebMetadataCache::cost(const WebMetadata& metadata) {
    return (metadata.icon.isNull() ? 0 : iconCost) + (metadata.image.isNull() ? 0 : imageCost);
}

// A record can seem to come from the future when the clock was set back; a small negative age is
// tolerated. An age of exactly freshSeconds is already stale.
bool WebMetadataCache::isFresh(double fetchedAt, double now) {
    const double age = now - fetchedAt;
    return age < freshSeconds && age >= -futureToleranceSeconds;
}

// An entry without an expiry lives until it is evicted, replaced or cleared. An expired one is
// only hidden here and stays in the cache until then. The monotonic clock keeps changes of the
// system time out of this.
std::optional<WebMetadataCache::CachedObject>
WebMetadataCache::liveEntry(const QString& url) const {
    auto entry = cache_.object(url);
    if (entry && entry->expiresAt && *entry->expiresAt <= clock_.monotonicSeconds())
        return std::nullopt;
    return entry;
}

std::optional<WebMetadata> WebMetadataCache::cachedMetadata(const QString& url) const {
    if (auto entry = liveEntry(url))
        return std::move(entry->metadata);
    return std::nullopt;
}

// The tick is raised after the entry is in place, so whoever reacts to it finds the new record.
void WebMetadataCache::storeInMemory(WebMetadata metadata, const QString& url,
                                     std::optional<double> expiresAt) {
    const std::int64_t entryCost = cost(metadata);
    cache_.setObject(url, CachedObject{std::move(metadata), expiresAt}, entryCost);
    updateTick.set(updateTick.get() + 1);
}

// Disk records and jobs in flight are left alone, so a cleared link can come back from either.
void WebMetadataCache::clearMemoryCache() {
    cache_.removeAllObjects();
    updateTick.set(updateTick.get() + 1);
}

void WebMetadataCache::fetch(const QString& url, bool isNakedDomain) {
    // An entry in memory is never refreshed while it stays there, whatever its age.
    if (liveEntry(url) || isInFlight(url))
        return;
    const QString key = WebMetadataDiskCache::diskKey(url);
    if (auto loaded = WebMetadataDiskCache::loadFromDisk(diskDirectory_, key, url)) {
        storeInMemory(std::move(loaded->metadata), url);
        // Wall-clock time, unlike the expiry in memory: a record on disk outlives the process, and
        // a monotonic reading would mean nothing to the next one.
        if (isFresh(loaded->fetchedAt, clock_.now().secondsSince1970))
            return;
        // Stale: shown at once and refreshed from the network below.
    }

    const std::uint64_t jobId = nextJobId_++;
    // Entered before the fetcher is called, so that finish() finds the job however soon the answer
    // comes. The ticket is not known yet and is filled in below.
    inFlight_[url] = Job{jobId, 0, isNakedDomain};
    std::weak_ptr<bool> alive = alive_;
    const std::uint64_t ticket = fetcher_.fetch(url, [this, alive, url, jobId](auto result) {
        if (const auto token = alive.lock(); token && *token)
            finish(url, jobId, std::move(result));
    });
    // Looked up again by id, since the entry may be gone or belong to a newer job by now.
    if (auto job = inFlight_.find(url); job != inFlight_.end() && job->second.id == jobId)
        job->second.ticket = ticket;
    // Whatever the fetcher does, the link leaves the in-flight set in time.
    executor_.postMainAfter(jobDeadlineSeconds_, [this, alive, url, jobId] {
        const auto token = alive.lock();
        if (!token || !*token)
            return;
        // The timer is not stopped when its job ends. If job 7 has finished and the link now runs
        // as job 8, the timer of job 7 sees another id and leaves it alone.
        const auto job = inFlight_.find(url);
        if (job == inFlight_.end() || job->second.id != jobId)
            return;
        // Cancelled first: after that the fetcher no longer calls back for this ticket.
        fetcher_.cancel(job->second.ticket);
        finish(url, jobId,
               LinkFetchFailure{LinkFetchFailure::Kind::passing,
                                QStringLiteral("The request timed out.")});
    });
}

void WebMetadataCache::finish(const QString& url, std::uint64_t jobId, LinkFetchResult result) {
    const auto job = inFlight_.find(url);
    if (job == inFlight_.end() || job->second.id != jobId)
        return;
    const bool isNakedDomain = job->second.isNakedDomain;
    if (auto* fetched = std::get_if<FetchedLinkMetadata>(&result))
        succeed(url, std::move(*fetched));
    else
        fail(url, isNakedDomain, std::get<LinkFetchFailure>(result));
    // Erased last, so a fetch of the same link made while the result is being stored still counts
    // as in flight and starts no second job. Erasing by key does not rely on `job` staying valid
    // through those calls.
    inFlight_.erase(url);
}

void WebMetadataCache::succeed(const QString& url, FetchedLinkMetadata fetched) {
    WebMetadata metadata;
    metadata.title = fetched.title;
    metadata.domain = hostOf(url);
    if (metadata.domain.isEmpty())
        metadata.domain = hostOf(fetched.resolvedUrl);
    metadata.url = url;
    metadata.icon = std::move(fetched.icon);
    metadata.image = std::move(fetched.image);
    metadata.isValidWebsite = true;
    // Neither the link nor the title: the address is what the user copied, and the page's own
    // words may be as private.
    const auto said = [](bool present) {
        return present ? QStringLiteral("yes") : QStringLiteral("no");
    };
    qInfo().noquote() << QStringLiteral("Link preview fetched (title: %1, icon: %2, image: %3)")
                             .arg(said(metadata.title.has_value()), said(!metadata.icon.isNull()),
                                  said(!metadata.image.isNull()));
    storeInMemory(metadata, url);
    saveInBackground(metadata);
}

// A definite failure is kept without expiry and written to disk. A passing one, stored at
// monotonic second 100, answers for the link until 100 + passingFailureSeconds; after that the
// next fetch() tries again.
void WebMetadataCache::fail(const QString& url, bool isNakedDomain,
                            const LinkFetchFailure& failure) {
    qInfo().noquote() << QStringLiteral("Link preview failed: %1").arg(failure.description);
    // A stale record shown meanwhile stays as it was, in memory and on disk.
    if (liveEntry(url))
        return;
    WebMetadata metadata;
    metadata.domain = hostOf(url);
    metadata.url = url;
    // A failure makes the link an invalid website only if it was requested as a naked domain.
    metadata.isValidWebsite = !isNakedDomain;
    if (failure.kind == LinkFetchFailure::Kind::definite) {
        storeInMemory(metadata, url);
        saveInBackground(metadata);
    } else {
        // Only remembered for a while and never written: being offline once must not hide a
        // link's preview for a week.
        storeInMemory(metadata, url, clock_.monotonicSeconds() + passingFailureSeconds);
    }
}

// Everything is captured by value, so the task needs nothing from the cache and may finish after
// it is gone. The time is taken here, not when the worker gets to the task.
void WebMetadataCache::saveInBackground(const WebMetadata& metadata) {
    executor_.runInBackground(
        TaskPriority::background,
        [metadata, key = WebMetadataDiskCache::diskKey(metadata.url), folder = diskDirectory_,
         now = clock_.now()] { WebMetadataDiskCache::saveToDisk(metadata, key, folder, now); });
}

} // namespace tandle
