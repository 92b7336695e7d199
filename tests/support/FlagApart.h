#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace tandle::test {

// One of the file system's flags (FS_IMMUTABLE_FL, FS_APPEND_FL) on or off, set by a child
// process as another program (chattr) sets it: a descriptor of this process on the file, once
// closed, would drop every lock the process's SQLite connections hold on it (the shared-memory
// file's locks among them). False when the file system has no such flag.
inline bool setFileSystemFlagApart(const std::filesystem::path& path, int flag, bool on) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | flag) : (flags & ~flag);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The immutable flag set apart on a file for as long as the object lives (or until release()),
// so that a failing test still leaves a temp folder that can be removed.
class ImmutableApart {
public:
    explicit ImmutableApart(std::filesystem::path file)
        : file_(std::move(file)), set_(setFileSystemFlagApart(file_, FS_IMMUTABLE_FL, true)) {}
    ~ImmutableApart() { release(); }
    ImmutableApart(const ImmutableApart&) = delete;
    ImmutableApart& operator=(const ImmutableApart&) = delete;

    bool isSet() const { return set_; }
    void release() {
        if (set_)
            set_ = !setFileSystemFlagApart(file_, FS_IMMUTABLE_FL, false);
    }

private:
    std::filesystem::path file_;
    bool set_ = false;
};

} // namespace tandle::test
