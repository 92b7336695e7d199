// The real program on a private X server over a history of 0, 10k and 100k items: time from
// launch to ready (hot key grabbed), first show and re-show from the hot key press to the
// panel's MapNotify, to its first paint and to the moment its pixels showed the panel (the time
// between map and that moment is a window on screen without its frame), for each presentation;
// a show while a copy of 5,000 files is being recorded, wake-ups while idle and memory. Times
// come from the program's summon trace (TANDLE_SUMMON_TRACE, see tandle/shell/SummonTrace.h) on
// the same monotonic clock and from grabs of the window. TANDLE_SUMMON_IDLE_SECONDS shortens
// the 30 s idle count. Run by hand on a Release build; never part of ctest.
// TANDLE_SUMMON_PROGRAM runs another build of the program.
#include "CopiedFileList.h"
#include "SummonSession.h"

#include "core/storage/SQLiteHistoryDatabase.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

using namespace tandle;
using bench::SummonSession;

namespace {

// A home folder whose history holds `size` texts, one a second, every tenth long; onboarding
// done so nothing but the panel ever shows. Built once per size.
const std::filesystem::path& homeWith(std::int64_t size) {
    static std::map<std::int64_t, std::unique_ptr<test::TempDir>> homes;
    auto& slot = homes[size];
    if (slot)
        return slot->path();
    slot = std::make_unique<test::TempDir>();
    const auto& home = slot->path();
    std::filesystem::create_directories(home / "config" / "tandle");
    std::ofstream(home / "config" / "tandle" / "tandle.conf")
        << "[General]\nhasCompletedOnboarding=true\n";
    SQLiteHistoryDatabase db(home / "data" / "tandle" / "history.sqlite3");
    db.open();
    std::vector<ClipboardItem> items;
    items.reserve(static_cast<std::size_t>(size));
    for (std::int64_t i = 0; i < size; ++i) {
        ClipboardItem item;
        item.id = Uuid::generate();
        item.text = "Clipping " + std::to_string(i) + " " + std::string(i % 10 ? 80 : 4000, 'x');
        item.createdAt = Date{1.7e9 + static_cast<double>(i)};
        item.sourceBundleID = i % 3 ? "org.gnome.TextEditor" : "firefox";
        items.push_back(std::move(item));
    }
    db.insertBatch(items);
    items = {};
    db.close();
    // The launch is timed from fork(), whose cost grows with this process's memory: give the
    // heap the history was built in back, so a larger history does not slow the fork itself.
    malloc_trim(0);
    return home;
}

// The presentations by the benchmarks' style argument, as "displayStyle" stores them.
constexpr const char* styles[] = {"popover", "compact", "spotlight", "sidePanel"};

// The home's settings for a run with the given presentation (the program writes them back while
// it runs, so they are written anew before each start).
void configure(const std::filesystem::path& home, std::int64_t style) {
    std::ofstream(home / "config" / "tandle" / "tandle.conf")
        << "[General]\nhasCompletedOnboarding=true\ndisplayStyle=" << styles[style] << "\n";
}

void nameStyle(benchmark::State& state, std::int64_t style) {
    state.SetLabel(styles[style]);
}

test::XvfbServer& server() {
    static test::XvfbServer xvfb;
    return xvfb;
}

double ms(std::int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

// Launch until ready (the timed part), then one first show, once per iteration, of the
// presentation of the second argument: its map, paint and frame (see the file's comment).
void launchAndFirstShow(benchmark::State& state) {
    server();
    const auto& home = homeWith(state.range(0));
    nameStyle(state, state.range(1));
    double mapped = 0, painted = 0, framed = 0, unframed = 0;
    for (auto _ : state) {
        configure(home, state.range(1));
        SummonSession session(home);
        const auto ready = session.launchUntilReady();
        if (!ready) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        state.SetIterationTime(static_cast<double>(*ready) / 1e9);
        session.idle(1500); // what start-up defers has run
        const auto shown = session.pressUntilFramed();
        if (!shown) {
            state.SkipWithError("the panel did not show");
            return;
        }
        mapped += ms(shown->shown.mapped);
        painted += ms(shown->shown.painted);
        framed += ms(shown->framed);
        unframed += ms(std::max<std::int64_t>(0, shown->framed - shown->shown.mapped));
    }
    const auto average = [](double total) {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["first_show_map_ms"] = average(mapped);
    state.counters["first_show_paint_ms"] = average(painted);
    state.counters["first_show_framed_ms"] = average(framed);
    state.counters["first_show_unframed_ms"] = average(unframed);
}

// One timed show: the press until the panel painted, its time to map added to `mapped`. Nothing,
// and the run marked failed, when the panel did not show.
std::optional<SummonSession::Shown> timedShow(benchmark::State& state, SummonSession& session,
                                              double& mapped) {
    auto shown = session.pressUntilShown();
    if (!shown) {
        state.SkipWithError("the panel did not show");
        return std::nullopt;
    }
    state.SetIterationTime(static_cast<double>(shown->painted) / 1e9);
    mapped += ms(shown->mapped);
    return shown;
}

// Hide, then show again the presentation of the second argument: the timed part is the press
// until the panel painted. unframed_ms: how long the mapped window showed no frame (grabbed in
// iterations of their own, since grabbing slows the show it watches).
void reshow(benchmark::State& state) {
    server();
    const auto& home = homeWith(state.range(0));
    nameStyle(state, state.range(1));
    configure(home, state.range(1));
    SummonSession session(home);
    if (!session.launchUntilReady() || !session.pressUntilShown()) {
        state.SkipWithError("the program did not start");
        return;
    }
    double mapped = 0, unframed = 0;
    int watched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.pressUntilHidden();
        session.idle(200);
        state.ResumeTiming();
        if (!timedShow(state, session, mapped))
            return;
        state.PauseTiming();
        session.pressUntilHidden();
        session.idle(200);
        if (const auto shown = session.pressUntilFramed()) {
            unframed += ms(std::max<std::int64_t>(0, shown->framed - shown->shown.mapped));
            ++watched;
        }
        state.ResumeTiming();
    }
    state.counters["map_ms"] = benchmark::Counter(mapped, benchmark::Counter::kAvgIterations);
    state.counters["unframed_ms"] = watched ? unframed / watched : 0;
}

// Another client copies 5,000 new files (xclip offering their text/uri-list); once the first
// rows are in the history file, the hot key is pressed: the timed part is the press until the
// panel painted, while the rest of the copy is still being recorded. settled_paint_ms is the
// same show again once every row is in.
void showWhileFilesArrive(benchmark::State& state) {
    server();
    constexpr int fileCount = 5000;
    test::TempDir dir;
    const auto& home = dir.path();
    std::filesystem::create_directories(home / "config" / "tandle");
    std::ofstream(home / "config" / "tandle" / "tandle.conf")
        << "[General]\nhasCompletedOnboarding=true\n";
    SummonSession session(home);
    // Shown once first, so that no iteration times the building of the panel.
    if (!session.launchUntilReady() || !session.pressUntilShown() || !session.pressUntilHidden()) {
        state.SkipWithError("the program did not start");
        return;
    }
    session.idle(1500);
    double mapped = 0;
    double worst = 0;
    double settled = 0;
    int copy = 0;
    int partway = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto folder = home / ("copy-" + std::to_string(copy++));
        const auto list = home / "uri-list";
        bench::writeCopiedFileList(folder, list, fileCount);
        const std::int64_t before = session.storedRows();
        const std::string command =
            "xclip -selection clipboard -t text/uri-list -i '" + list.string() + "'";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("xclip did not take the clipboard");
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (session.storedRows() <= before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.ResumeTiming();
        const auto shown = timedShow(state, session, mapped);
        if (!shown)
            return;
        worst = std::max(worst, ms(shown->painted));
        state.PauseTiming();
        partway += session.storedRows() < before + fileCount ? 1 : 0;
        if (!session.pressUntilHidden()) {
            state.SkipWithError("the panel did not hide");
            return;
        }
        for (int waited = 0; session.storedRows() != before + fileCount && waited < 20; ++waited)
            session.idle(1000);
        if (session.storedRows() != before + fileCount) {
            state.SkipWithError("not every file was recorded");
            return;
        }
        // The same show once the copy is in: what the copy's new rows cost a show by themselves.
        const auto settledShow = session.pressUntilShown();
        if (!settledShow || !session.pressUntilHidden()) {
            state.SkipWithError("the panel did not show after the copy");
            return;
        }
        settled += ms(settledShow->painted);
        session.idle(200);
        state.ResumeTiming();
    }
    state.counters["map_ms"] = benchmark::Counter(mapped, benchmark::Counter::kAvgIterations);
    state.counters["worst_paint_ms"] = worst;
    state.counters["settled_paint_ms"] =
        benchmark::Counter(settled, benchmark::Counter::kAvgIterations);
    // Shows that came while rows were still arriving (the others measure nothing of the copy).
    state.counters["shown_partway"] = partway;
}

double mib(std::int64_t kib) {
    return static_cast<double>(kib) / 1024;
}

void reportMemory(benchmark::State& state, const std::string& when,
                  const bench::ProcessMemory& memory) {
    state.counters["pss_" + when + "_MiB"] = mib(memory.pss);
    state.counters["alone_" + when + "_MiB"] = mib(memory.alone);
    state.counters["rss_" + when + "_MiB"] = mib(memory.rss);
    state.counters["uss_" + when + "_MiB"] = mib(memory.uss);
}

// Context switches per second while idle (nothing copied, no panel), and memory idle and with
// the presentation of the second argument shown: pss as the kernel gives it, "alone" (pss as if
// no other Qt 6 program shared the Qt and ICU pages, see ProcessMemory.h), rss and uss.
// other_qt_processes counts the processes that mapped libQt6Core at the idle reading: with none,
// pss is the figure alone.
void idle(benchmark::State& state) {
    server();
    const char* configured = std::getenv("TANDLE_SUMMON_IDLE_SECONDS");
    const int seconds = configured ? std::atoi(configured) : 30;
    const auto& home = homeWith(state.range(0));
    nameStyle(state, state.range(1));
    configure(home, state.range(1));
    SummonSession session(home);
    if (!session.launchUntilReady()) {
        state.SkipWithError("the program did not start");
        return;
    }
    session.idle(3000);
    for (auto _ : state) {
        const auto idleMemory = session.memory();
        const int others = bench::processesMapping("libQt6Core", session.pid());
        const auto before = session.contextSwitches();
        session.idle(seconds * 1000);
        const std::int64_t wakeups =
            SummonSession::switchesBetween(before, session.contextSwitches());
        session.pressUntilShown();
        session.idle(500);
        state.counters["wakeups_per_s"] = static_cast<double>(wakeups) / seconds;
        state.counters["other_qt_processes"] = others;
        reportMemory(state, "idle", idleMemory);
        reportMemory(state, "shown", session.memory());
    }
}

} // namespace

// Sizes with the popover, then each other presentation at 10,000 items.
void sizesAndStyles(benchmark::internal::Benchmark* b) {
    b->ArgNames({"items", "style"});
    for (std::int64_t size : {0, 10'000, 100'000})
        b->Args({size, 0});
    for (std::int64_t style : {1, 2, 3})
        b->Args({10'000, style});
}

BENCHMARK(launchAndFirstShow)
    ->Apply(sizesAndStyles)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(reshow)
    ->Apply(sizesAndStyles)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(showWhileFilesArrive)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(idle)
    ->ArgNames({"items", "style"})
    ->Args({0, 0})
    ->Args({10'000, 0})
    ->Args({10'000, 3})
    ->Args({100'000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
