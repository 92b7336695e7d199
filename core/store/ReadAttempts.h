#pragma once

#include "core/support/Log.h"

#include <string>
#include <utility>

namespace tandle::readAttempts {

// A read the file refuses (an I/O error) says nothing of what the history holds, so it is not
// taken for "not there": it is read again a few times. Only when every attempt fails is the copy
// recorded as new (kept, logged), rather than dropped.
inline constexpr int attempts = 3;

// `read(bool* failed)` gives its result and sets *failed when the file refused the read.
template <typename Read> auto untilRead(Read read, const char* what) {
    bool failed = false;
    auto result = read(&failed);
    for (int attempt = 1; failed && attempt < attempts; ++attempt) {
        failed = false;
        result = read(&failed);
    }
    if (failed)
        Log::error("Store", std::string("History could not be read to find an earlier ") + what +
                                "; recorded as new");
    return result;
}

} // namespace tandle::readAttempts
