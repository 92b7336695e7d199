#pragma once

#include <sys/types.h>

namespace tandle::bench {

// User and system time, in seconds, of `pid` and every process below it, children that have
// already finished included (read from /proc).
double processTreeCpuSeconds(pid_t pid);

} // namespace tandle::bench
