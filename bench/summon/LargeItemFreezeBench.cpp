// The real program on a private X server with its panel shown, around large items: the main
// thread's longest step (MainThreadProbe: the longest wait for an answer to a window manager's
// ping; beside it the main thread's own CPU time in that answer), with the panel hidden and shown
// in turn meanwhile, while
//  - another client's 50 MB text is read and lands in a history of 1,000 texts, and when Ctrl+E
//    (edit) is pressed on it just after (largeTextLanding);
//  - a query is typed key by key into the spotlight panel over two 50 MB logs (twoLogsSearch);
//  - images held while the history's disk was full are written once it is freed
//  (heldImagesWritten);
//  - another client's copy of 5,000 files is recorded (fiveThousandFiles).
// The program runs pinned to one CPU (TANDLE_FREEZE_CPU, else the last one), as on a loaded
// machine: its threads then take turns, and a thread the main one waits for is slow to finish.
// Run by hand on a Release build, as root (the full disk is a small tmpfs mounted for the run);
// never part of ctest.
#include "CopiedFileList.h"
#include "FreezeRun.h"

#include "bench/store/SearchHistory.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <X11/keysym.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace tandle;
using namespace tandle::bench;

namespace {

constexpr std::size_t logBytes = 50'000'000;

void largeTextLanding(benchmark::State& state) {
    useXServer();
    test::TempDir work;
    const auto text = work / "log.txt";
    std::ofstream(text) << bench::logText(logBytes);
    for (auto _ : state) {
        const auto home = work / "home";
        std::filesystem::remove_all(home);
        writeSettings(home, "popover");
        writeHistory(home, 1000, 0);
        SummonSession session(home);
        const auto panel = launchAndShow(state, session);
        if (!panel)
            return;
        MainThreadProbe probe;
        probe.watchCpuOf(session.pid());
        Toggler toggle(session);
        const std::int64_t before = session.storedRows();
        std::int64_t copied = 0;
        std::int64_t landed = 0;
        const double landing = probe.longestStepUntil(
            *panel,
            [&] {
                copied = bench::monotonicNanoseconds();
                if (!copyWithXclip("UTF8_STRING", text))
                    state.SkipWithError("xclip did not take the clipboard");
            },
            [&] {
                toggle();
                if (session.storedRows() <= before)
                    return false;
                landed = bench::monotonicNanoseconds();
                return true;
            },
            1000, 60000);
        report(state, "landing", landing, probe);
        state.counters["landed_s"] = double(landed - copied) / 1e9;
        toggle.finish();
        // Edit the new row a second after it landed, and the 4 s after.
        const double edit = probe.longestStep(
            *panel, [&] { session.pressKey(XK_e, SummonSession::control); }, 4000);
        report(state, "edit", edit, probe);
        session.idle(200);
        state.SetIterationTime(std::max(landing, edit) / 1000);
        session.stop();
    }
}

void twoLogsSearch(benchmark::State& state) {
    useXServer();
    test::TempDir work;
    const auto home = work / "home";
    writeSettings(home, "spotlight");
    writeHistory(home, 1000, 2);
    SummonSession session(home);
    const auto panel = launchAndShow(state, session);
    if (!panel)
        return;
    session.idle(5000);
    MainThreadProbe probe;
    probe.watchCpuOf(session.pid());
    for (auto _ : state) {
        double longest = 0;
        // "handled" is in both logs, "zqxj" in nothing: every row is looked through.
        for (const std::string query : {"handled", "zqxj"}) {
            for (char c : query) {
                const double ms = probe.longestStep(
                    *panel, [&] { session.pressKey(static_cast<KeySym>(c)); }, 1500);
                report(state, "search_key", ms, probe);
                longest = std::max(longest, ms);
                session.idle(20);
            }
            for (std::size_t i = 0; i < query.size(); ++i) {
                const double ms = probe.longestStep(
                    *panel, [&] { session.pressKey(XK_BackSpace); }, 1500);
                report(state, "erase_key", ms, probe);
                longest = std::max(longest, ms);
                session.idle(20);
            }
        }
        state.SetIterationTime(longest / 1000);
    }
    session.stop();
}

constexpr int heldImages = 10;

void heldImagesWritten(benchmark::State& state) {
    useXServer();
    test::TempDir work;
    std::vector<std::filesystem::path> images;
    for (int i = 0; i < heldImages; ++i)
        images.push_back(noiseImage(work.path(), i, 800)); // about 2.5 MB each
    for (auto _ : state) {
        const auto home = work / "home";
        std::filesystem::remove_all(home);
        writeSettings(home, "popover");
        SmallDisk disk(home / "data", 96);
        if (!disk.mounted()) {
            state.SkipWithError("no tmpfs could be mounted (run as root)");
            return;
        }
        writeHistory(home, 200, 0);
        SummonSession session(home);
        const auto panel = launchAndShow(state, session);
        if (!panel)
            return;
        disk.fill();
        for (const auto& image : images) {
            if (!copyWithXclip("image/png", image)) {
                state.SkipWithError("xclip did not take the clipboard");
                return;
            }
            session.idle(1200);
        }
        session.idle(2000);
        const std::size_t before = imageFiles(home);
        if (before >= heldImages) {
            state.SkipWithError("the full disk took the images");
            return;
        }
        MainThreadProbe probe;
        probe.watchCpuOf(session.pid());
        Toggler toggle(session);
        // Until every image is in its file (the writer retries within 10 s), and 3 s more.
        const double written = probe.longestStepUntil(
            *panel, [&] { disk.free(); },
            [&] {
                toggle();
                return imageFiles(home) >= heldImages;
            },
            3000, 60000);
        report(state, "held_images", written, probe);
        state.counters["held_at_full_disk"] = double(heldImages - before);
        state.SetIterationTime(std::max(written, 0.0) / 1000);
        session.stop();
    }
}

void fiveThousandFiles(benchmark::State& state) {
    useXServer();
    constexpr int fileCount = 5000;
    test::TempDir work;
    const auto home = work / "home";
    writeSettings(home, "popover");
    writeHistory(home, 1000, 0);
    SummonSession session(home);
    const auto panel = launchAndShow(state, session);
    if (!panel)
        return;
    MainThreadProbe probe;
    probe.watchCpuOf(session.pid());
    Toggler toggle(session);
    int copy = 0;
    for (auto _ : state) {
        const auto folder = work / ("copy-" + std::to_string(copy++));
        const auto list = work / "uri-list";
        bench::writeCopiedFileList(folder, list, fileCount);
        const std::int64_t before = session.storedRows();
        const double ms = probe.longestStepUntil(
            *panel,
            [&] {
                if (!copyWithXclip("text/uri-list", list))
                    state.SkipWithError("xclip did not take the clipboard");
            },
            [&] {
                toggle();
                return session.storedRows() >= before + fileCount;
            },
            2000, 120000);
        report(state, "files", ms, probe);
        toggle.finish();
        state.SetIterationTime(std::max(ms, 0.0) / 1000);
        session.idle(500);
    }
    session.stop();
}

} // namespace

BENCHMARK(largeTextLanding)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(twoLogsSearch)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(heldImagesWritten)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(fiveThousandFiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
