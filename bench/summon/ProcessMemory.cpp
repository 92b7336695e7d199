/*
 * Reads the kernel's per-mapping counters of a process and sums them into several views of its
 * memory. The main reading first scans the maps of the other processes to learn which files stay
 * shared without Qt, then walks smaps, where each header line decides how the counters below it
 * are counted. Two smaller readers count the processes that map a library and fetch the peak
 * resident size.
 */
#include "ProcessMemory.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace tandle::bench {

namespace {

// The files that some other process without libQt6Core maps: those stay shared when no other
// Qt 6 program runs.
std::set<std::string> filesMappedOutsideQt(pid_t self) {
    std::set<std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos ||
            name == std::to_string(self))
            continue;
        // A process that has ended, or whose maps may not be read, yields no lines and so adds
        // nothing.
        std::ifstream maps(entry.path() / "maps");
        std::set<std::string> mapped;
        bool usesQt = false;
        for (std::string line; std::getline(maps, line);) {
            const auto slash = line.find('/');
            if (slash == std::string::npos)
                continue;
            std::string path = line.substr(slash);
            usesQt = usesQt || path.find("libQt6Core") != std::string::npos;
            mapped.insert(std::move(path));
        }
        // Decided only after the last line, since libQt6Core may be listed after other files of
        // the same process.
        if (!usesQt)
            files.insert(mapped.begin(), mapped.end());
    }
    return files;
}

// The path of a mapping's header line ("start-end perms offset dev inode path"), or empty.
std::string mappingPath(const std::string& line) {
    // Passes five fields and the spaces after each, then returns the rest: "7f00-7f10 r-xp 0000
    // 08:01 42 /opt/a b" gives "/opt/a b", its inner space kept.
    int field = 0;
    std::size_t i = 0;
    while (i < line.size() && field < 5) {
        while (i < line.size() && line[i] != ' ')
            ++i;
        while (i < line.size() && line[i] == ' ')
            ++i;
        ++field;
    }
    return field == 5 ? line.substr(i) : std::string();
}

// A header begins with a lowercase hex address up to the dash; counter lines such as "Rss:" begin
// with a capital, which is not in the set.
bool isHeader(const std::string& line) {
    const auto dash = line.find('-');
    return dash != std::string::npos && dash > 0 &&
           line.find_first_not_of("0123456789abcdef") == dash;
}

// The number parse skips the padding after the colon and stops at the unit.
std::int64_t kib(const std::string& line) {
    return std::stoll(line.substr(line.find(':') + 1));
}

} // namespace

ProcessMemory ProcessMemory::of(pid_t pid) {
    const auto proc = std::filesystem::path("/proc") / std::to_string(pid);
    const std::set<std::string> shared = filesMappedOutsideQt(pid);
    std::ifstream smaps(proc / "smaps");
    ProcessMemory memory;
    bool whole = false;
    std::int64_t rss = 0;
    for (std::string line; std::getline(smaps, line);) {
        if (isHeader(line)) {
            const std::string path = mappingPath(line);
            // Holds for the counters up to the next header. Names such as "[heap]" and unnamed
            // mappings do not start with a slash, so they keep their pss.
            whole = path.rfind('/', 0) == 0 && !shared.contains(path);
        } else if (line.rfind("Rss:", 0) == 0) {
            rss = kib(line);
            memory.rss += rss;
        } else if (line.rfind("Pss:", 0) == 0) {
            const std::int64_t pss = kib(line);
            memory.pss += pss;
            // Relies on Rss coming before Pss within a mapping. With rss 400 and pss 100, a file
            // only Qt programs map adds 400, another adds 100.
            memory.alone += whole ? rss : pss;
        } else if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
            memory.uss += kib(line);
        } else if (line.rfind("Anonymous:", 0) == 0) {
            memory.anonymous += kib(line);
        }
    }
    return memory;
}

int processesMapping(const char* library, pid_t self) {
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos ||
            name == std::to_string(self))
            continue;
        std::ifstream maps(entry.path() / "maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find(library) != std::string::npos) {
                ++count;
                // One matching line is enough: a library has several mappings, and the process
                // must count once.
                break;
            }
    }
    return count;
}

std::int64_t ProcessMemory::peakResident(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    return 0;
}

} // namespace tandle::bench
