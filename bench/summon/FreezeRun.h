#pragma once

#include "MainThreadProbe.h"
#include "SummonSession.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What the benchmarks that watch the real program's main thread around large work share: the
// private X server, the home they start it in, the one CPU it runs on and the way they report.
namespace tandle::bench {

// The private X server of the run, started on first use.
void useXServer();

// The settings of a home whose hot key shows `style` ("displayStyle").
void writeSettings(const std::filesystem::path& home, const std::string& style);

// A history of `texts` short texts, then `logs` logs of `logBytes` as the newest items, indexed.
void writeHistory(const std::filesystem::path& home, int texts, int logs,
                  std::size_t logBytes = 50'000'000);

// Pins every thread of `pid` (and so the threads they start) to one CPU: TANDLE_FREEZE_CPU,
// else the last one; "none" leaves the program on every CPU.
void pinToOneCpu(pid_t pid);

// Starts the program and shows its panel; the panel's window, nothing once skipped.
std::optional<Window> launchAndShow(benchmark::State& state, SummonSession& session);

// Hides and shows the panel in turn with the hot key, at most once every 500 ms, as a user
// looking at the history meanwhile does; call it between pings.
class Toggler {
public:
    explicit Toggler(SummonSession& session) : session_(session) {}
    void operator()();
    // Leaves the panel shown.
    void finish();

private:
    SummonSession& session_;
    std::int64_t next_ = 0;
    int presses_ = 0;
};

// Another client's copy of the file's contents as `type`, through xclip.
bool copyWithXclip(const std::string& type, const std::filesystem::path& file);

// The longest answer as `name`_ms, and the main thread's CPU time in the longest single answer
// as `name`_cpu_ms (what the program itself did, without a busy machine's waits for a CPU).
void report(benchmark::State& state, const std::string& name, double ms,
            const MainThreadProbe& probe);

// A small file system of the history's own that the run fills and frees (needs root).
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& at, int megabytes);
    ~SmallDisk();
    bool mounted() const { return mounted_; }
    // Writes a filler file until the disk takes no more.
    void fill();
    void free();

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

// A PNG of random pixels (so it stays large once compressed), `side` pixels square.
std::filesystem::path noiseImage(const std::filesystem::path& folder, int index, int side);

// Image files in the history's images folder.
std::size_t imageFiles(const std::filesystem::path& home);

} // namespace tandle::bench
