#pragma once

#include <string>
#include <sys/types.h>

namespace tandle::test {

// Starts a private Xvfb server and points DISPLAY at it; stops it when destroyed. Each X11 test
// program starts its own, so clipboard owners and key grabs never leak between tests.
class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "1280x800x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; } // ":N"

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace tandle::test
