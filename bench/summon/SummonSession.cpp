#include "SummonSession.h"

#include "PixelWatch.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tandle::bench {

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

std::int64_t fieldOf(const std::filesystem::path& file, const std::string& name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name, 0) == 0)
            return std::strtoll(line.c_str() + name.size(), nullptr, 10);
    return 0;
}

} // namespace

SummonSession::SummonSession(const std::filesystem::path& home) : home_(home) {
    display_ = XOpenDisplay(nullptr);
    if (display_)
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
}

SummonSession::~SummonSession() {
    stop();
    if (display_)
        XCloseDisplay(display_);
}

std::optional<std::int64_t> SummonSession::launchUntilReady() {
    int fds[2];
    if (!display_ || pipe(fds) != 0)
        return std::nullopt;
    const std::string home = home_.string();
    const std::int64_t start = monotonicNanoseconds();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("TANDLE_SUMMON_TRACE", "1", 1);
        const char* program = std::getenv("TANDLE_SUMMON_PROGRAM");
        program = program ? program : TANDLE_PROGRAM;
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    err_ = fds[0];
    if (pid_ < 0)
        return std::nullopt;
    while (auto line = readLine(20000))
        if (line->rfind("ready ", 0) == 0)
            return std::strtoll(line->c_str() + 6, nullptr, 10) - start;
    return std::nullopt;
}

void SummonSession::pressHotkey() {
    pressKey(XK_b, true);
}

void SummonSession::pressKey(unsigned long keysym, bool control) {
    const KeyCode modifier = XKeysymToKeycode(display_, XK_Control_L);
    const KeyCode key = XKeysymToKeycode(display_, keysym);
    if (control)
        XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(display_, modifier, False, CurrentTime);
    XFlush(display_);
}

std::optional<SummonSession::Shown> SummonSession::pressUntilShown() {
    drainEvents();
    const std::int64_t pressed = monotonicNanoseconds();
    pressHotkey();
    const auto mapped = nextRootEvent(MapNotify, 10000);
    if (!mapped)
        return std::nullopt;
    shown_ = mapped->xmap.window;
    Shown shown{monotonicNanoseconds() - pressed, 0};
    while (auto line = readLine(10000)) {
        if (line->rfind("painted ", 0) != 0)
            continue;
        const std::int64_t at = std::strtoll(line->c_str() + 8, nullptr, 10);
        if (at >= pressed) {
            shown.painted = at - pressed;
            return shown;
        }
    }
    return std::nullopt;
}

std::optional<SummonSession::Framed> SummonSession::pressUntilFramed() {
    // Grabbed until this long after the paint, when the picture has settled.
    constexpr std::int64_t settleNs = 150'000'000;
    // The pointer waits in a corner, where no panel shows a row under it.
    XTestFakeMotionEvent(display_, -1, 0, 0, CurrentTime);
    drainEvents();
    const std::int64_t pressed = monotonicNanoseconds();
    pressHotkey();
    const auto map = nextRootEvent(MapNotify, 10000);
    if (!map)
        return std::nullopt;
    Framed framed{{monotonicNanoseconds() - pressed, 0}, 0};
    PixelWatch watch(display_, map->xmap.window);
    const std::int64_t deadline = pressed + 10'000'000'000;
    for (std::int64_t now = monotonicNanoseconds(); now < deadline; now = monotonicNanoseconds()) {
        watch.grab(now - pressed);
        if (framed.shown.painted && now - pressed > framed.shown.painted + settleNs)
            break;
        // Two: the wait counts whole milliseconds left, and with one it would never look.
        const auto line = readLine(2);
        if (!framed.shown.painted && line && line->rfind("painted ", 0) == 0) {
            const std::int64_t at = std::strtoll(line->c_str() + 8, nullptr, 10);
            if (at >= pressed)
                framed.shown.painted = at - pressed;
        }
    }
    const auto settled = watch.settledAt();
    if (!framed.shown.painted || !settled)
        return std::nullopt;
    framed.framed = *settled;
    return framed;
}

bool SummonSession::pressUntilHidden() {
    drainEvents();
    pressHotkey();
    return nextRootEvent(UnmapNotify, 10000).has_value();
}

std::map<int, std::int64_t> SummonSession::contextSwitches() const {
    std::map<int, std::int64_t> switches;
    const auto tasks = std::filesystem::path("/proc") / std::to_string(pid_) / "task";
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored))
        switches[std::atoi(task.path().filename().c_str())] =
            fieldOf(task.path() / "status", "voluntary_ctxt_switches:") +
            fieldOf(task.path() / "status", "nonvoluntary_ctxt_switches:");
    return switches;
}

std::int64_t SummonSession::switchesBetween(const std::map<int, std::int64_t>& before,
                                            const std::map<int, std::int64_t>& after) {
    std::int64_t total = 0;
    for (const auto& [tid, count] : after) {
        const auto earlier = before.find(tid);
        total += count - (earlier == before.end() ? 0 : earlier->second);
    }
    return total;
}

ProcessMemory SummonSession::memory() const {
    return ProcessMemory::of(pid_);
}

void SummonSession::idle(int milliseconds) {
    const std::int64_t end = monotonicNanoseconds() + std::int64_t(milliseconds) * 1'000'000;
    for (std::int64_t now; (now = monotonicNanoseconds()) < end;)
        readLine(static_cast<int>((end - now) / 1'000'000) + 1);
    drainEvents();
}

void SummonSession::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (err_ >= 0) {
        close(err_);
        err_ = -1;
    }
    buffer_.clear();
}

std::optional<std::string> SummonSession::readLine(int timeoutMs) {
    const std::int64_t end = monotonicNanoseconds() + std::int64_t(timeoutMs) * 1'000'000;
    while (true) {
        if (auto newline = buffer_.find('\n'); newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        const std::int64_t left = (end - monotonicNanoseconds()) / 1'000'000;
        if (left <= 0 || err_ < 0)
            return std::nullopt;
        pollfd p{err_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read(err_, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<XEvent> SummonSession::nextRootEvent(int type, int timeoutMs) {
    const std::int64_t end = monotonicNanoseconds() + std::int64_t(timeoutMs) * 1'000'000;
    while (true) {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == type)
                return event;
        }
        const std::int64_t left = (end - monotonicNanoseconds()) / 1'000'000;
        if (left <= 0)
            return std::nullopt;
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left));
    }
}

void SummonSession::drainEvents() {
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
    }
}

} // namespace tandle::bench
