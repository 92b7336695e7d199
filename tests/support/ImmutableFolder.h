#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace tandle::test {

// One of the file system's flags (FS_IMMUTABLE_FL, FS_APPEND_FL) on or off. False when the file
// system has no such flag.
inline bool setFileSystemFlag(const std::filesystem::path& path, int flag, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | flag) : (flags & ~flag);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// The file system's immutable flag: while it is set, not even root can change the file, or make
// a file in the folder, as on a read-only disk. False when the file system has no such flag.
inline bool setImmutable(const std::filesystem::path& path, bool on) {
    return setFileSystemFlag(path, FS_IMMUTABLE_FL, on);
}

// The flag (immutable unless another is given; FS_APPEND_FL: a file that takes appends only) on a
// folder or a file for as long as the object lives, so that a failing test still leaves a temp
// folder that can be removed.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::filesystem::path folder, int flag = FS_IMMUTABLE_FL)
        : folder_(std::move(folder)), flag_(flag), set_(setFileSystemFlag(folder_, flag_, true)) {}
    ~ImmutableFolder() { release(); }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool isSet() const { return set_; }
    void release() {
        if (set_)
            set_ = !setFileSystemFlag(folder_, flag_, false);
    }

private:
    std::filesystem::path folder_;
    int flag_ = FS_IMMUTABLE_FL;
    bool set_ = false;
};

using ImmutableFile = ImmutableFolder;

} // namespace tandle::test
