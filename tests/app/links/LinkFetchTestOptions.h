#pragma once

#include "tandle/links/NetworkLinkFetcher.h"

namespace tandle::test {

// A fetcher's options with the link-fetch helper of this build: the test programs do not sit
// next to it, as the shipped program does.
inline NetworkLinkFetcher::Options linkFetchOptions(LinkFetchDeadlines deadlines,
                                                    bool allowLoopback,
                                                    QStringList resolveOverrides = {}) {
    return {deadlines, allowLoopback, std::move(resolveOverrides),
            QStringLiteral(TANDLE_LINK_FETCH_HELPER)};
}

} // namespace tandle::test
