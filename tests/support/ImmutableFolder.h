#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace tandle::test {

// The file system's immutable flag: while it is set, not even root can change the file, or make
// a file in the folder, as on a read-only disk. False when the file system has no such flag.
inline bool setImmutable(const std::filesystem::path& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// The flag on a folder for as long as the object lives, so that a failing test still leaves a
// temp folder that can be removed.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::filesystem::path folder)
        : folder_(std::move(folder)), set_(setImmutable(folder_, true)) {}
    ~ImmutableFolder() { release(); }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool isSet() const { return set_; }
    void release() {
        if (set_)
            set_ = !setImmutable(folder_, false);
    }

private:
    std::filesystem::path folder_;
    bool set_ = false;
};

} // namespace tandle::test
