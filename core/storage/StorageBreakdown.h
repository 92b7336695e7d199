#pragma once

#include <cstdint>

namespace tandle {

// What the history takes up: three counts from the store and four byte sums from its folder.
struct StorageBreakdown {
    std::int64_t entryCount = 0;
    std::int64_t imageBytes = 0;
    std::int64_t imageCount = 0;
    std::int64_t databaseBytes = 0;
    std::int64_t textCount = 0;
    std::int64_t metadataBytes = 0;
    std::int64_t tagCount = 0;

    // The bytes of the three groups together.
    std::int64_t totalBytes() const { return imageBytes + databaseBytes + metadataBytes; }

    friend bool operator==(const StorageBreakdown&, const StorageBreakdown&) = default;
};

} // namespace tandle
