#pragma once

#include "ProcessMemory.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace tandle::bench {

// CLOCK_MONOTONIC in nanoseconds: the clock the program's summon trace prints.
std::int64_t monotonicNanoseconds();

// One run of the real program on the current DISPLAY, in a home folder of its own, with its
// summon trace on (ready and painted lines on stderr). Presses its hot key through XTest and
// watches the root window for the panel's map and unmap.
class SummonSession {
public:
    // `home` holds the history (data/tandle) and the settings (config/tandle/tandle.conf).
    explicit SummonSession(const std::filesystem::path& home);
    ~SummonSession();
    SummonSession(const SummonSession&) = delete;
    SummonSession& operator=(const SummonSession&) = delete;

    // Nanoseconds from the start of the process to its "ready" line; nothing on failure.
    std::optional<std::int64_t> launchUntilReady();
    // Presses the hot key; returns nanoseconds to the panel's MapNotify and to its first
    // "painted" line after the press.
    struct Shown {
        std::int64_t mapped;
        std::int64_t painted;
    };
    std::optional<Shown> pressUntilShown();
    // The same, grabbing the panel's pixels from its map until a while after its paint: also the
    // nanoseconds to the first moment the window showed the picture it settles on. Between the
    // map and that moment the window was on screen without its frame.
    struct Framed {
        Shown shown;
        std::int64_t framed;
    };
    std::optional<Framed> pressUntilFramed();
    // Presses the hot key again and waits for the panel's UnmapNotify.
    bool pressUntilHidden();
    // The window whose MapNotify pressUntilShown saw last.
    Window shownWindow() const { return shown_; }
    // Presses and releases one key (an X keysym), with Ctrl held when asked.
    void pressKey(unsigned long keysym, bool control = false);
    // Context switches of each of the program's threads so far, by thread id (each is a wake-up
    // or a preemption).
    std::map<int, std::int64_t> contextSwitches() const;
    // Switches between two readings: a thread that ended meanwhile counts what it did before.
    static std::int64_t switchesBetween(const std::map<int, std::int64_t>& before,
                                        const std::map<int, std::int64_t>& after);
    // The program's memory now (see ProcessMemory.h).
    ProcessMemory memory() const;
    pid_t pid() const { return pid_; }
    // Lets the program finish what it posted (reads and discards its output meanwhile).
    void idle(int milliseconds);
    void stop();

private:
    void pressHotkey();
    std::optional<std::string> readLine(int timeoutMs);
    std::optional<XEvent> nextRootEvent(int type, int timeoutMs);
    void drainEvents();

    std::filesystem::path home_;
    Display* display_ = nullptr;
    pid_t pid_ = -1;
    int err_ = -1;
    std::string buffer_;
    Window shown_ = 0;
};

} // namespace tandle::bench
