#pragma once

#include "ProcessMemory.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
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
    // Why the latest pressUntilShown() gave nothing: "no map" or "no paint".
    const char* missReason() const { return missReason_; }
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

    // A top-level window and where it stands on the screen.
    struct Frame {
        Window window = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The panel that the latest pressUntilShown() saw map.
    std::optional<Frame> shownFrame() const { return shown_; }
    // Waits for the next top-level window to map (a menu, a dialog, a panel).
    std::optional<Frame> nextMapped(int timeoutMs);
    // Waits for the next top-level window to unmap; true when one did.
    bool nextUnmapped(int timeoutMs);
    // Whether the window is on screen.
    bool isMapped(Window window);

    // Keyboard and pointer as a user's, through XTest.
    enum Modifier : unsigned { control = 1, shift = 2, alt = 4 };
    void pressKey(KeySym key, unsigned modifiers = 0);
    // Letters, digits and spaces.
    void typeText(const std::string& text);
    void movePointer(int x, int y);
    void click(int x, int y, unsigned button);
    // Asks a window to close, as a window manager's close button does.
    void closeWindow(Window window);
    // Forgets the window events seen so far, so that the next wait sees only newer ones.
    void drainEvents();

    // Context switches of each of the program's threads so far, by thread id (each is a wake-up
    // or a preemption).
    std::map<int, std::int64_t> contextSwitches() const;
    // Switches between two readings: a thread that ended meanwhile counts what it did before.
    static std::int64_t switchesBetween(const std::map<int, std::int64_t>& before,
                                        const std::map<int, std::int64_t>& after);
    // Rows in the history file, read beside the running program (the log lets both work at once);
    // -1 when it cannot be read.
    std::int64_t storedRows() const;
    // The program's memory now (see ProcessMemory.h).
    ProcessMemory memory() const;
    pid_t pid() const { return pid_; }
    // The X connection the session drives the program through.
    Display* display() const { return display_; }
    // Lets the program finish what it posted (reads and discards its output meanwhile).
    void idle(int milliseconds);
    // Like idle(), until a line of the program's output contains `text`; true when one did.
    bool idleUntilLine(const std::string& text, int timeoutMs);
    // Sees every line of the program's output as it is read (the waits read it).
    std::function<void(const std::string&)> onLine;
    void stop();

private:
    void pressHotkey();
    std::optional<Frame> frameOf(Window window);
    std::optional<std::string> readLine(int timeoutMs);
    std::optional<XEvent> nextRootEvent(int type, int timeoutMs);

    std::filesystem::path home_;
    Display* display_ = nullptr;
    pid_t pid_ = -1;
    int err_ = -1;
    std::string buffer_;
    std::optional<Frame> shown_;
    const char* missReason_ = "";
};

} // namespace tandle::bench
