#pragma once

#include <cstdint>
#include <sys/types.h>

namespace tandle::bench {

// A process's memory from /proc/<pid>/smaps, in KiB.
//  - rss: every page mapped, shared or not; the upper bound of any share.
//  - pss: each shared page divided by the number of processes mapping it. It falls when other
//    programs using the same libraries run, so it says little on a machine shared with them.
//  - uss: Private_Clean + Private_Dirty, the pages no other process maps.
//  - alone: pss with every mapped file that only Qt 6 programs map counted whole (at its rss):
//    the pss the program would have if no other Qt 6 program ran. The Qt and ICU libraries,
//    the X and font libraries only Qt programs use here and the program's own file count
//    whole; a file that some program without Qt maps too (the C runtime, say) keeps its share.
//    Exact when no other Qt 6 program runs (then it equals pss but for those files).
//  - anonymous: the part of rss in memory of the process's own (heaps, stacks), not in files;
//    what its allocations hold, apart from the pages of the libraries it has run.
struct ProcessMemory {
    std::int64_t rss = 0;
    std::int64_t pss = 0;
    std::int64_t uss = 0;
    std::int64_t alone = 0;
    std::int64_t anonymous = 0;

    static ProcessMemory of(pid_t pid);
    // The largest resident set the process has had so far (VmHWM), in KiB; 0 when unknown.
    static std::int64_t peakResident(pid_t pid);
};

// How many processes other than `self` map a file whose path contains `library` (for instance
// "libQt6Core"), so a run can say whether its pss was shared.
int processesMapping(const char* library, pid_t self);

} // namespace tandle::bench
