#pragma once

#include "tandle/links/LinkMetadataFetcher.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <optional>

namespace tandle::test {

// Runs the event loop until `fetcher` answers for `url`; nothing when 15 s pass first, which
// only a broken fetcher lets happen.
inline std::optional<LinkFetchResult> fetchAndWait(LinkMetadataFetcher& fetcher,
                                                   const QString& url) {
    std::optional<LinkFetchResult> result;
    QEventLoop loop;
    fetcher.fetch(url, [&](LinkFetchResult r) {
        result = std::move(r);
        loop.quit();
    });
    QTimer::singleShot(std::chrono::seconds(15), &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

} // namespace tandle::test
