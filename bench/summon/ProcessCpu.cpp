/*
 * Adds up the CPU time of a process and its descendants from one pass over /proc. The scan
 * collects parent links and tick counts, the links are then followed down from the given pid, and
 * the ticks of the pids reached are summed and turned into seconds.
 */
#include "ProcessCpu.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tandle::bench {

double processTreeCpuSeconds(pid_t pid) {
    std::vector<std::pair<pid_t, pid_t>> parents; // (pid, ppid)
    std::vector<std::pair<pid_t, long long>> ticks;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line) || line.rfind(')') == std::string::npos)
            continue;
        // Fields after the command name, which ends at the last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        // Counted from the state letter after the name, so fields[1] is the parent pid and
        // fields[11] to fields[14] are utime, stime, cutime and cstime.
        std::vector<std::string> fields;
        for (std::string field; rest >> field;)
            fields.push_back(field);
        if (fields.size() < 15)
            continue;
        const auto p = static_cast<pid_t>(std::stol(name));
        parents.emplace_back(p, static_cast<pid_t>(std::stol(fields[1])));
        // Its own time and that of its children already gone (short-lived helpers).
        ticks.emplace_back(p, std::stoll(fields[11]) + std::stoll(fields[12]) +
                                  std::stoll(fields[13]) + std::stoll(fields[14]));
    }
    std::vector<pid_t> tree{pid};
    // The list grows while it is walked, hence the index: if 5 is the parent of 7 and 7 of 9,
    // starting at 5 gives 5, 7, 9.
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto& [p, parent] : parents)
            if (parent == tree[i])
                tree.push_back(p);
    long long total = 0;
    for (const auto& [p, t] : ticks)
        for (pid_t member : tree)
            if (p == member)
                total += t;
    return double(total) / double(sysconf(_SC_CLK_TCK));
}

} // namespace tandle::bench
