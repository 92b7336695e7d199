#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace tandle::test {

// The bytes this process has read from files so far (each page SQLite reads, through the log
// too); -1 when it cannot be told.
inline std::int64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string field;
    std::int64_t value = 0;
    while (io >> field >> value)
        if (field == "rchar:")
            return value;
    return -1;
}

} // namespace tandle::test
