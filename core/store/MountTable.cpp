/*
 * Gathers mount points from the fstab and mountinfo texts into one set and answers whether a
 * folder is in it. Both texts pass through one field reader, which unescapes each path and trims
 * trailing slashes; lookups trim the same way, so plain string comparison is enough. refresh()
 * only inserts, so a folder stays known after it is unmounted. isMountedNow() uses no table and
 * asks the file system instead.
 */
#include "core/store/MountTable.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace tandle {

namespace {

// A file that cannot be opened reads as empty text and so adds no mount points.
std::string readAll(const std::filesystem::path& path) {
    if (path.empty())
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Undoes the table's octal escapes: "\040" is a space, "\011" a tab, "\134" a backslash.
std::string unescape(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto a = field[i + 1], b = field[i + 2], c = field[i + 3];
            // A first digit of at most 3 keeps the value within one byte: "\377" gives 192 + 56 +
            // 7 = 255.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                // Skips the three digits; the loop's own step passes the backslash.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    // "/mnt/x/" and "/mnt/x" are one folder.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// The `index`-th white-space separated field of each line that is not a comment.
std::vector<std::string> fieldOfLines(std::string_view text, std::size_t index) {
    std::vector<std::string> fields;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        std::size_t n = 0;
        while (words >> word) {
            if (n == 0 && word.front() == '#')
                break;
            if (n++ == index) {
                // Fields that are not absolute paths, such as "none" for swap, name no folder.
                if (word.front() == '/')
                    fields.push_back(unescape(word));
                break;
            }
        }
    }
    return fields;
}

} // namespace

MountTable MountTable::system() {
    return MountTable("/etc/fstab", "/proc/self/mountinfo");
}

MountTable::MountTable(std::filesystem::path fstab, std::filesystem::path mountinfo)
    : fstab_(std::move(fstab)), mountinfo_(std::move(mountinfo)) {
    refresh();
}

void MountTable::refresh() {
    for (auto& point : fstabMountPoints(readAll(fstab_)))
        known_.insert(std::move(point));
    for (auto& point : mountinfoMountPoints(readAll(mountinfo_)))
        known_.insert(std::move(point));
}

bool MountTable::isKnownMountPoint(const std::filesystem::path& folder) const {
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return known_.contains(text);
}

std::vector<std::string> MountTable::fstabMountPoints(std::string_view text) {
    // Counted from 0: "/dev/sda1 /home ext4" gives "/home".
    return fieldOfLines(text, 1);
}

std::vector<std::string> MountTable::mountinfoMountPoints(std::string_view text) {
    // "22 1 8:2 / /home rw" gives "/home"; field 3 is the root within the mounted file system.
    return fieldOfLines(text, 4);
}

bool isMountedNow(const std::filesystem::path& folder) {
    const auto parent = folder.parent_path();
    if (parent.empty() || parent == folder)
        return true;
    struct stat own {
    }, above{};
    if (::stat(folder.c_str(), &own) != 0 || ::stat(parent.c_str(), &above) != 0)
        return true; // cannot tell: taken as there
    // A different device means a file system is mounted here; the same device and inode mean both
    // paths name one folder.
    return own.st_dev != above.st_dev || own.st_ino == above.st_ino;
}

} // namespace tandle
