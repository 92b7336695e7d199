#pragma once

#include <string>

namespace tandle {

// A web link found in a text.
struct DetectedURL {
    std::string urlString; // as found, with "https://" in front when it had no http(s) scheme
    std::string domain;    // the host, lower-cased, without a leading "www."
    bool isNakedDomain = false;

    friend bool operator==(const DetectedURL&, const DetectedURL&) = default;
};

} // namespace tandle
