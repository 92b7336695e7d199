// What a kill at a random moment loses: the store in a child process (on real threads, as in the
// program) makes a change every 10 ms (or 300 ms), the first of them a copy of state.range(0) MB
// (none for 0), and is killed (SIGKILL) at a random moment within 3 s of that first change (or
// 2.7 s to 3 s after it). A change is lost when it was made and is not in the file afterwards;
// every run also checks that the file holds the history after some number of changes, at least
// those seen written ("mismatches" counts the runs where it did not).
#include "tests/support/KilledHistoryRun.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace tandle;

namespace {

void killAtARandomMoment(benchmark::State& state, const test::KillPlan& base) {
    std::vector<double> lost;
    int mismatches = 0;
    int failures = 0;
    int largeInFile = 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        test::TempDir folder;
        test::KillPlan plan = base;
        plan.seed = seed++;
        plan.largeCopyBytes = static_cast<std::size_t>(state.range(0)) * 1'000'000;
        const auto result = test::runAndKill(folder / "history", plan);
        if (!result.failure.empty()) {
            ++failures;
            continue;
        }
        if (!result.fileMatches || result.inFile < result.written) {
            ++mismatches;
            continue;
        }
        lost.push_back(static_cast<double>(result.lost()));
        largeInFile += result.largeCopyInFile ? 1 : 0;
    }
    std::sort(lost.begin(), lost.end());
    const auto at = [&](double share) {
        return lost.empty() ? 0.0 : lost[static_cast<std::size_t>(share * (lost.size() - 1))];
    };
    state.counters["runs"] = static_cast<double>(lost.size());
    state.counters["mean_lost"] =
        lost.empty() ? 0.0 : std::accumulate(lost.begin(), lost.end(), 0.0) / lost.size();
    state.counters["median_lost"] = at(0.5);
    state.counters["p90_lost"] = at(0.9);
    state.counters["max_lost"] = at(1);
    state.counters["runs_with_large_copy_in_file"] = largeInFile;
    state.counters["mismatches"] = mismatches;
    state.counters["failures"] = failures;
}

// A change every 10 ms, the kill within 3 s.
void killWithinThreeSeconds(benchmark::State& state) {
    test::KillPlan plan;
    plan.pace = std::chrono::milliseconds(10);
    plan.killWithin = std::chrono::milliseconds(3000);
    killAtARandomMoment(state, plan);
}

// As a user acts after a large copy: a change every 300 ms (a copy, a star), the kill 2.7 s to
// 3 s after the first. Once the large copy is in the file, only the change being written may be
// lost.
void killSomeSecondsAfterALargeCopy(benchmark::State& state) {
    test::KillPlan plan;
    plan.pace = std::chrono::milliseconds(300);
    plan.killFrom = std::chrono::milliseconds(2700);
    plan.killWithin = std::chrono::milliseconds(3000);
    killAtARandomMoment(state, plan);
}

} // namespace

BENCHMARK(killSomeSecondsAfterALargeCopy)
    ->Arg(50)
    ->ArgName("first_copy_MB")
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(killWithinThreeSeconds)
    ->Arg(0)
    ->Arg(50)
    ->ArgName("first_copy_MB")
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
