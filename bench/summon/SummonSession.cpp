/*
 * Runs the program as a child process and drives it like a user would, with synthetic keys and
 * pointer moves on the X server. Two streams come back: map and unmap events of top-level windows
 * on the X connection, and trace lines on a pipe from the child's stderr. The timed methods empty
 * the event queue, note the clock, press the hot key and then match both streams against that
 * moment. A session is launched first, and stop() ends the child and resets the pipe state.
 */
#include "SummonSession.h"

#include "PixelWatch.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sqlite3.h>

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

// This clock is shared by all processes of the machine, so times the program prints can be
// subtracted from times taken here.
std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

// The name must start the line, so "voluntary_ctxt_switches:" does not match the "nonvoluntary"
// one. A missing file or field gives 0, as for a thread that has just ended.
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
    // On the root window this mask reports the mapping and unmapping of its direct children, which
    // nextRootEvent() waits for.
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
    // Taken before the fork, so the result includes the cost of fork and exec.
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
        // The memory coordinator's trims, which the soak waits for, are info lines.
        setenv("QT_LOGGING_RULES", "Clipboard.info=true", 1);
        const char* program = std::getenv("TANDLE_SUMMON_PROGRAM");
        program = program ? program : TANDLE_PROGRAM;
        execl(program, program, static_cast<char*>(nullptr));
        // Reached only when exec failed; _exit leaves the parent's exit handlers and buffered
        // output alone in the copy.
        _exit(127);
    }
    // With the parent's write end open, the pipe would never report its end, and a program that
    // died early would be waited for until the timeout.
    close(fds[1]);
    err_ = fds[0];
    if (pid_ < 0)
        return std::nullopt;
    // The limit applies to each line, not to the whole start: other output begins the wait anew.
    while (auto line = readLine(60000))
        if (line->rfind("ready ", 0) == 0)
            return std::strtoll(line->c_str() + 6, nullptr, 10) - start;
    return std::nullopt;
}

void SummonSession::pressHotkey() {
    pressKey(XK_b, control);
}

std::optional<SummonSession::Shown> SummonSession::pressUntilShown() {
    // A map event left from an earlier show would otherwise be taken for this one.
    drainEvents();
    const std::int64_t pressed = monotonicNanoseconds();
    pressHotkey();
    // Names the step being waited for, so it has a meaning only after a call that returned
    // nothing.
    missReason_ = "no map";
    const auto mapped = nextRootEvent(MapNotify, 30000);
    if (!mapped)
        return std::nullopt;
    missReason_ = "no paint";
    // The map time is when this side received the event, while the paint time comes from the
    // program's own trace.
    Shown shown{monotonicNanoseconds() - pressed, 0};
    shown_ = frameOf(mapped->xmap.window);
    while (auto line = readLine(30000)) {
        if (line->rfind("painted ", 0) != 0)
            continue;
        const std::int64_t at = std::strtoll(line->c_str() + 8, nullptr, 10);
        // Lines of earlier paints may still be in the pipe and are skipped. Pressed at
        // 5,000,000,000, a "painted 5012000000" gives 12,000,000 ns.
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
    // Its round trip also makes the server handle the pointer move before the clock starts.
    drainEvents();
    const std::int64_t pressed = monotonicNanoseconds();
    pressHotkey();
    const auto map = nextRootEvent(MapNotify, 10000);
    if (!map)
        return std::nullopt;
    // Zero in the paint field means not painted yet; the loop and the final check both rely on it.
    Framed framed{{monotonicNanoseconds() - pressed, 0}, 0};
    PixelWatch watch(display_, map->xmap.window);
    const std::int64_t deadline = pressed + 10'000'000'000;
    for (std::int64_t now = monotonicNanoseconds(); now < deadline; now = monotonicNanoseconds()) {
        // Grabs and trace reading take turns, so each grab carries its time since the press, on
        // the same scale as the map and paint times.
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
    // The settled picture is known only in hindsight, by comparing the grabs with the last one.
    const auto settled = watch.settledAt();
    if (!framed.shown.painted || !settled)
        return std::nullopt;
    framed.framed = *settled;
    return framed;
}

// The press is the same one that shows the panel, so the panel must be up when this is called. Any
// top-level window's unmapping satisfies the wait.
bool SummonSession::pressUntilHidden() {
    drainEvents();
    pressHotkey();
    return nextRootEvent(UnmapNotify, 10000).has_value();
}

std::optional<SummonSession::Frame> SummonSession::frameOf(Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes))
        return std::nullopt;
    return Frame{window, attributes.x, attributes.y, attributes.width, attributes.height};
}

// Unlike the press methods this drains nothing first, so a window mapped just before the call is
// found as well.
std::optional<SummonSession::Frame> SummonSession::nextMapped(int timeoutMs) {
    const auto mapped = nextRootEvent(MapNotify, timeoutMs);
    return mapped ? frameOf(mapped->xmap.window) : std::nullopt;
}

bool SummonSession::nextUnmapped(int timeoutMs) {
    return nextRootEvent(UnmapNotify, timeoutMs).has_value();
}

bool SummonSession::isMapped(Window window) {
    XWindowAttributes attributes{};
    // Viewable also requires every ancestor to be mapped.
    return XGetWindowAttributes(display_, window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Modifiers go down before the key and up after it, as on a real keyboard. The KeySym only picks a
// key, so a capital letter needs shift among the modifiers.
void SummonSession::pressKey(KeySym key, unsigned modifiers) {
    const std::pair<unsigned, KeySym> held[] = {
        {control, XK_Control_L}, {shift, XK_Shift_L}, {alt, XK_Alt_L}};
    for (const auto& [mask, sym] : held)
        if (modifiers & mask)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    for (const auto& [mask, sym] : held)
        if (modifiers & mask)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), False, CurrentTime);
    // Sends the events now; a caller that next waits in readLine() watches only the pipe, and they
    // would stay in Xlib's buffer.
    XFlush(display_);
}

void SummonSession::typeText(const std::string& text) {
    for (const char c : text) {
        const char name[2] = {c, 0};
        // Letters and digits are their own KeySym names, but a space is called "space" and needs
        // its own case. Punctuation has longer names too, so the text should keep to letters,
        // digits and spaces.
        pressKey(c == ' ' ? XK_space : XStringToKeysym(name));
    }
}

void SummonSession::movePointer(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
}

void SummonSession::click(int x, int y, unsigned button) {
    movePointer(x, y);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XFlush(display_);
}

// Asks the way a window manager does, so the program can run its own closing code; nextUnmapped()
// can then tell whether the window went.
void SummonSession::closeWindow(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

// Counted per thread, because a status file covers one thread only. If the process is gone the map
// is empty.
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

// A thread new since the first reading counts from zero and one that has ended drops out: {10:
// 100, 11: 40} then {10: 130, 12: 5} gives 30 + 5 = 35.
std::int64_t SummonSession::switchesBetween(const std::map<int, std::int64_t>& before,
                                            const std::map<int, std::int64_t>& after) {
    std::int64_t total = 0;
    for (const auto& [tid, count] : after) {
        const auto earlier = before.find(tid);
        total += count - (earlier == before.end() ? 0 : earlier->second);
    }
    return total;
}

std::int64_t SummonSession::storedRows() const {
    const auto file = home_ / "data" / "tandle" / "history.sqlite3";
    sqlite3* db = nullptr;
    // Stays -1 when the file cannot be opened or queried, which keeps that apart from an empty
    // table. Read-only opening never creates the file.
    std::int64_t rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The program may be writing: a moment's wait rather than a missed count.
        sqlite3_busy_timeout(db, 200);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM items;", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    // Needed after a failed open too, which can still leave a handle; closing a null one does
    // nothing.
    sqlite3_close(db);
    return rows;
}

ProcessMemory SummonSession::memory() const {
    return ProcessMemory::of(pid_);
}

// Waits by reading lines instead of sleeping, so the pipe cannot fill up and block the program,
// and onLine still sees what it prints. Window events of the pause are dropped at the end.
void SummonSession::idle(int milliseconds) {
    const std::int64_t end = monotonicNanoseconds() + std::int64_t(milliseconds) * 1'000'000;
    for (std::int64_t now; (now = monotonicNanoseconds()) < end;)
        readLine(static_cast<int>((end - now) / 1'000'000) + 1);
    drainEvents();
}

// Lines before the match are consumed, and one already buffered before the call counts. Window
// events stay queued, unlike after idle().
bool SummonSession::idleUntilLine(const std::string& text, int timeoutMs) {
    const std::int64_t end = monotonicNanoseconds() + std::int64_t(timeoutMs) * 1'000'000;
    for (std::int64_t now; (now = monotonicNanoseconds()) < end;)
        if (const auto line = readLine(static_cast<int>((end - now) / 1'000'000) + 1);
            line && line->find(text) != std::string::npos)
            return true;
    return false;
}

void SummonSession::stop() {
    // The guard matters: kill() with 0 or -1 would signal a whole group or every process allowed.
    // Setting -1 afterwards makes a second stop() do nothing.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Blocks until the program has exited, and reaps it.
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (err_ >= 0) {
        close(err_);
        err_ = -1;
    }
    // Half a line left here would otherwise be joined to the first output of the next launch.
    buffer_.clear();
}

std::optional<std::string> SummonSession::readLine(int timeoutMs) {
    const std::int64_t end = monotonicNanoseconds() + std::int64_t(timeoutMs) * 1'000'000;
    while (true) {
        // One read can bring several lines, so buffered ones are handed out first, even when no
        // time is left.
        if (auto newline = buffer_.find('\n'); newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            if (onLine)
                onLine(line);
            return line;
        }
        const std::int64_t left = (end - monotonicNanoseconds()) / 1'000'000;
        if (left <= 0 || err_ < 0)
            return std::nullopt;
        pollfd p{err_, POLLIN, 0};
        // Timeout or interrupting signal: the loop goes round and the clock decides.
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read(err_, chunk, sizeof chunk);
        // The program has closed its end; text without a final newline stays in the buffer and is
        // not returned.
        if (n <= 0)
            return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<XEvent> SummonSession::nextRootEvent(int type, int timeoutMs) {
    const std::int64_t end = monotonicNanoseconds() + std::int64_t(timeoutMs) * 1'000'000;
    while (true) {
        // Xlib may already have read events into its queue, where poll() on the socket cannot see
        // them. Events of other types are discarded, so waiting for a map loses an unmap that came
        // before it.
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
    // Waits until the server has handled all requests so far, so events they caused are in the
    // queue before it is emptied.
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
    }
}

} // namespace tandle::bench
