// The real program over a history of 10,000 texts whose newest item is a 50 MB log, on a private
// X server: the main thread's longest step (MainThreadProbe) while each presentation shows and
// highlights that item, while its preview opens and closes, and for each key of a search it
// matches; and the peak resident memory of a start, against a start with an empty history and
// one with the 10,000 texts alone. Run by hand on a Release build; never part of ctest.
// TANDLE_SUMMON_PROGRAM runs another build of the program. TANDLE_STEP_HOOK names a command
// run as `HOOK begin STEP PID` before each step and `HOOK end STEP PID` after it, to profile
// the steps alone (for example with callgrind_control -i on PID under a callgrind wrapper).
#include "MainThreadProbe.h"
#include "PixelWatch.h"
#include "ProcessMemory.h"
#include "SummonSession.h"

#include "bench/store/SearchHistory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <X11/keysym.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

using namespace tandle;
using bench::MainThreadProbe;
using bench::SummonSession;

namespace {

enum class History { empty, texts, textsAndLog, textsAndIndexedLog };

// The settings of a home whose hot key shows `style` ("displayStyle").
void writeSettings(const std::filesystem::path& home, const std::string& style) {
    std::filesystem::create_directories(home / "config" / "tandle");
    std::ofstream(home / "config" / "tandle" / "tandle.conf")
        << "[General]\nhasCompletedOnboarding=true\ndisplayStyle=" << style << "\n";
}

constexpr int textCount = 10'000;
constexpr std::size_t logBytes = 50'000'000;
// A word the log holds once, 40 MB into it, and nothing else holds.
constexpr std::size_t markAt = 40'000'000;
const std::string mark = "hugemark";

// The folder of one history, written once: the texts oldest first, one a second, then the log
// as the newest item. With textsAndLog the log is stored but not yet in the search index, as
// the first start after its copy finds it; with textsAndIndexedLog a start has indexed it.
const std::filesystem::path& pristineHome(History history) {
    static std::map<History, std::unique_ptr<test::TempDir>> homes;
    auto& slot = homes[history];
    if (slot)
        return slot->path();
    slot = std::make_unique<test::TempDir>();
    const auto& home = slot->path();
    writeSettings(home, "spotlight");
    SQLiteHistoryDatabase db(home / "data" / "tandle" / "history.sqlite3");
    (void)db.open();
    if (history != History::empty) {
        const auto words = bench::vocabulary();
        std::mt19937 random(11);
        std::vector<ClipboardItem> items;
        for (int i = 0; i < textCount; ++i) {
            ClipboardItem item;
            item.id = Uuid::generate();
            item.text = bench::itemText(i, words, random);
            item.createdAt = Date{1.7e9 + i};
            item.sourceBundleID = i % 3 ? "org.gnome.TextEditor" : "firefox";
            item.sourceAppName = i % 3 ? "Text Editor" : "Firefox";
            items.push_back(std::move(item));
        }
        db.insertBatch(items);
        bench::buildIndex(db);
    }
    if (history == History::textsAndLog || history == History::textsAndIndexedLog) {
        ClipboardItem log;
        log.id = Uuid::generate();
        log.text = bench::logText(logBytes);
        log.text->replace(markAt, mark.size(), mark);
        log.createdAt = Date{1.8e9};
        log.sourceBundleID = "org.gnome.Terminal";
        log.sourceAppName = "Terminal";
        db.insert(log);
        if (history == History::textsAndIndexedLog) {
            // A search finds the log listed and too large to index at once: the build owed.
            db.fetchPage(1, std::nullopt, std::nullopt, ItemCategory::all, "request", std::nullopt,
                         std::nullopt);
            bench::buildIndex(db);
        }
    }
    db.close();
    // The launch is timed from fork(), whose cost grows with this process's memory.
    malloc_trim(0);
    return home;
}

// A fresh copy of a pristine home, so that every start finds the history as it was written.
void copyHome(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

test::XvfbServer& server() {
    static test::XvfbServer xvfb;
    return xvfb;
}

// A start and what it defers (the deferred upkeep, the index build it owes): the peak resident
// memory of the process by then. Timed: the launch until ready.
void startPeak(benchmark::State& state) {
    server();
    const auto history = static_cast<History>(state.range(0));
    const auto& pristine = pristineHome(history);
    test::TempDir work;
    const auto home = work / "home";
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyHome(pristine, home);
        state.ResumeTiming();
        SummonSession session(home);
        const auto ready = session.launchUntilReady();
        if (!ready) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        state.SetIterationTime(static_cast<double>(*ready) / 1e9);
        session.idle(8000);
        peak = std::max(peak, double(bench::ProcessMemory::peakResident(session.pid())) / 1024);
        session.stop();
    }
    static const char* const names[] = {"empty history", "10,000 texts",
                                        "10,000 texts and a 50 MB log, first start",
                                        "10,000 texts and a 50 MB log, indexed"};
    state.SetLabel(names[state.range(0)]);
    state.counters["peak_MiB"] = peak;
}

// Launches the program and shows its panel once, which builds it (that first show is left to the
// summon benchmark); the panel's window, none once the benchmark is skipped.
std::optional<Window> launchAndShowOnce(benchmark::State& state, SummonSession& session) {
    if (!session.launchUntilReady()) {
        state.SkipWithError("the program did not get ready");
        return std::nullopt;
    }
    session.idle(3000);
    if (!session.pressUntilShown()) {
        state.SkipWithError("the panel did not show");
        return std::nullopt;
    }
    session.idle(3000);
    return session.shownFrame() ? session.shownFrame()->window : 0;
}

// A presentation ("displayStyle") over the history with the log newest: shown (the log first),
// the highlight moved to the next row and back, its preview opened and closed with Space, and
// the query "request" (which the log holds) typed key by key and erased. Each figure is the
// longest step of the main thread from the key until the program has settled (the worst
// iteration). The presentations share the store's search but not their rows.
void presentationSteps(benchmark::State& state, const std::string& style) {
    server();
    test::TempDir work;
    const auto home = work / "home";
    copyHome(pristineHome(History::textsAndIndexedLog), home);
    writeSettings(home, style);
    SummonSession session(home);
    const std::optional<Window> panel = launchAndShowOnce(state, session);
    if (!panel)
        return;
    if (!session.pressUntilHidden()) {
        state.SkipWithError("the panel did not hide");
        return;
    }
    session.idle(1000);
    MainThreadProbe probe;
    std::map<std::string, double> worst;
    const char* hook = std::getenv("TANDLE_STEP_HOOK");
    const auto runHook = [&](const char* phase, const std::string& name) {
        if (hook)
            (void)std::system(
                (std::string(hook) + ' ' + phase + ' ' + name + ' ' + std::to_string(session.pid()))
                    .c_str());
    };
    const auto step = [&](const std::string& name, unsigned long keysym, bool control,
                          int settleMs) {
        runHook("begin", name);
        const double ms = probe.longestStep(
            *panel, [&] { session.pressKey(keysym, control ? SummonSession::control : 0u); },
            settleMs);
        runHook("end", name);
        session.idle(50); // reads the program's trace lines, so its output never blocks it
        if (ms < 0)
            state.SkipWithError(("no answer after " + name).c_str());
        worst[name] = std::max(worst[name], ms);
        return ms;
    };
    const std::string query = "request";
    for (auto _ : state) {
        double longest = 0;
        longest = std::max(longest, step("show_ms", XK_b, true, 3000));
        longest = std::max(longest, step("highlight_next_ms", XK_Down, false, 3000));
        longest = std::max(longest, step("highlight_log_ms", XK_Up, false, 3000));
        longest = std::max(longest, step("preview_open_ms", XK_space, false, 3000));
        longest = std::max(longest, step("preview_close_ms", XK_space, false, 2000));
        for (char c : query)
            longest = std::max(longest,
                               step("search_key_ms", static_cast<unsigned long>(c), false, 1500));
        for (std::size_t i = 0; i < query.size(); ++i)
            longest = std::max(longest, step("erase_key_ms", XK_BackSpace, false, 1500));
        if (!session.pressUntilHidden()) {
            state.SkipWithError("the panel did not hide");
            return;
        }
        session.idle(500);
        state.SetIterationTime(longest / 1000);
    }
    for (const auto& [name, ms] : worst)
        state.counters[name] = ms;
}

void spotlightSteps(benchmark::State& state) {
    presentationSteps(state, "spotlight");
}

void popoverSteps(benchmark::State& state) {
    presentationSteps(state, "popover");
}

void compactSteps(benchmark::State& state) {
    presentationSteps(state, "compact");
}

void dockSteps(benchmark::State& state) {
    presentationSteps(state, "sidePanel");
}

// The spotlight panel (which waits 0.1 s after a key before it searches) or the popover (which
// searches at once) over the history with the log newest: "hugemark" typed key by key, then
// erased back to "huge" and to nothing. key_to_list_ms: the longest time from a key of "huge" to
// "hugemark" and of the erasing back to "huge" until the list last changed (grabs of the panel);
// short_keys_ms the same for "h" to "hug", whose lists are found among the newest rows.
// search_peak_MiB: the largest resident set while typing, against idle_MiB before it.
void searchKeyToList(benchmark::State& state) {
    server();
    test::TempDir work;
    const auto home = work / "home";
    copyHome(pristineHome(History::textsAndIndexedLog), home);
    const std::string style = state.range(0) == 0 ? "spotlight" : "popover";
    writeSettings(home, style);
    SummonSession session(home);
    const std::optional<Window> panel = launchAndShowOnce(state, session);
    if (!panel)
        return;
    // From the key until the panel showed what it shows `settleMs` later.
    const auto keyToList = [&](unsigned long keysym) {
        constexpr std::int64_t settleNs = 1'500'000'000;
        bench::PixelWatch watch(session.display(), *panel);
        const std::int64_t pressed = bench::monotonicNanoseconds();
        session.pressKey(keysym);
        for (std::int64_t now = pressed; now - pressed < settleNs;
             now = bench::monotonicNanoseconds()) {
            watch.grab(now - pressed);
            session.idle(2); // reads the program's output, so that it never blocks on it
        }
        // The list's last change; a key that leaves the list as it was changes only the field.
        constexpr std::size_t moreThanTheField = 40;
        const auto changed = watch.lastChangeAt(moreThanTheField);
        return static_cast<double>(changed ? *changed : watch.settledAt().value_or(0)) / 1e6;
    };
    double longKeys = 0;
    double shortKeys = 0;
    double idle = 0;
    double peak = 0;
    for (auto _ : state) {
        idle = static_cast<double>(bench::ProcessMemory::of(session.pid()).rss) / 1024;
        // Resets the process's peak resident set to what it holds now.
        std::ofstream("/proc/" + std::to_string(session.pid()) + "/clear_refs") << "5";
        double longest = 0;
        for (std::size_t i = 0; i < mark.size(); ++i) {
            const double ms = keyToList(static_cast<unsigned long>(mark[i]));
            (i < 3 ? shortKeys : longKeys) = std::max(i < 3 ? shortKeys : longKeys, ms);
            longest = std::max(longest, ms);
        }
        for (std::size_t i = 0; i < mark.size(); ++i) {
            const double ms = keyToList(XK_BackSpace);
            if (i < mark.size() - 4)
                longKeys = std::max(longKeys, ms);
            longest = std::max(longest, ms);
        }
        peak = std::max(
            peak, static_cast<double>(bench::ProcessMemory::peakResident(session.pid())) / 1024);
        state.SetIterationTime(longest / 1000);
    }
    state.counters["key_to_list_ms"] = longKeys;
    state.counters["short_keys_ms"] = shortKeys;
    state.counters["idle_MiB"] = idle;
    state.counters["search_peak_MiB"] = peak;
    state.SetLabel(style);
    session.stop();
}

} // namespace

BENCHMARK(startPeak)->DenseRange(0, 3)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(searchKeyToList)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(spotlightSteps)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(popoverSteps)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(compactSteps)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(dockSteps)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
