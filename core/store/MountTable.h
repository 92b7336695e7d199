#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tandle {

// Where file systems are mounted or meant to be: the mount points a table in fstab form lists,
// and every one seen in a mountinfo table since this object was made. A folder that is such a
// mount point but has nothing mounted on it now stands for a drive that is away.
class MountTable {
public:
    // The system's: /etc/fstab and /proc/self/mountinfo.
    static MountTable system();
    // Tables read from the given files; an empty path reads nothing.
    MountTable(std::filesystem::path fstab, std::filesystem::path mountinfo);

    // Reads the tables again; a mount point seen once stays known.
    void refresh();
    bool isKnownMountPoint(const std::filesystem::path& folder) const;

    // The mount points of a table: the second field of fstab lines, the fifth of mountinfo
    // lines, with their octal escapes ("\040" for a space) undone.
    static std::vector<std::string> fstabMountPoints(std::string_view text);
    static std::vector<std::string> mountinfoMountPoints(std::string_view text);

private:
    std::filesystem::path fstab_;
    std::filesystem::path mountinfo_;
    std::set<std::string> known_;
};

// Whether something is mounted on `folder` now: it is on another device than its parent, or it
// is the root.
bool isMountedNow(const std::filesystem::path& folder);

} // namespace tandle
