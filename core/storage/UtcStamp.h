#pragma once

#include <string>

namespace tandle {

// The wall clock's time in UTC as "20261218-031324", for the names of files set aside.
std::string utcStamp();

} // namespace tandle
