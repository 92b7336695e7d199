// The time from another client's copy to its row in the history, and how many quick copies get
// there at all. Our monitor runs in a process of its own on a private X server (MonitorHost);
// each copy is a new client taking the clipboard, kept until the next one replaces it. A copy's
// moment is when its owner has taken the clipboard; its row's moment is when the history took
// it, both on the steady clock that every process of the machine shares. Not a test: run it by
// hand, from a Release build.
//
//   CopyToRowBench                         the benchmarks
//   CopyToRowBench --monitor-host FOLDER   our monitor alone, as the benchmarks start it
//
// Counters: copies, recorded (copies whose row arrived), lost, and the time to the row of those
// recorded: median_ms, p95_ms, max_ms.

#include "MonitorHost.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tandle;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int copies = 60;

// How long copy `i` stays before the next replaces it, in milliseconds.
using Gap = int (*)(int);

// A person copying one thing at a time, beyond the 0.5 s poll.
int humanGap(int) {
    return 600;
}

// Copies replaced 100 to 300 ms later, in a fixed order that covers the range evenly.
int quickGap(int i) {
    return 100 + (i * 37) % 201;
}

// Another client takes the clipboard with `text`; the moment it owns it, or nothing.
std::optional<Clock::time_point> copyAsAnotherClient(std::vector<std::unique_ptr<QProcess>>& owners,
                                                     const QString& text) {
    auto owner = std::make_unique<QProcess>();
    owner->start(TANDLE_CLIPBOARD_OWNER, {"--offer", "UTF8_STRING", text, "--offer", "text/plain",
                                          text, "--offer", "STRING", text});
    const bool ready = owner->waitForReadyRead(10000) && owner->readLine().startsWith("ready");
    const auto at = Clock::now();
    owners.push_back(std::move(owner));
    return ready ? std::optional(at) : std::nullopt;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void copiesToRows(benchmark::State& state, Gap gap) {
    for (auto _ : state) {
        test::TempDir dir;
        bench::MonitorHostProcess host(dir.path());
        if (!host.start()) {
            state.SkipWithError("the monitor did not start");
            return;
        }
        QThread::sleep(2); // let start-up work settle
        std::vector<std::unique_ptr<QProcess>> owners;
        std::map<QString, Clock::time_point> copiedAt;
        for (int i = 0; i < copies; ++i) {
            const QString text = QStringLiteral("copy number %1 · ✓").arg(i);
            const auto at = copyAsAnotherClient(owners, text);
            if (!at) {
                state.SkipWithError("the other client could not copy");
                return;
            }
            copiedAt[text] = *at;
            host.collectUntil(*at + std::chrono::milliseconds(gap(i)));
        }
        host.collectUntil(Clock::now() + std::chrono::milliseconds(1500));

        std::vector<double> latencies;
        for (const auto& record : host.records()) {
            const auto copied = copiedAt.find(record.text);
            if (copied != copiedAt.end())
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(record.at - copied->second).count());
        }
        state.counters["copies"] = copies;
        state.counters["recorded"] = double(latencies.size());
        state.counters["lost"] = double(copies) - double(latencies.size());
        state.counters["median_ms"] = percentile(latencies, 0.5);
        state.counters["p95_ms"] = percentile(latencies, 0.95);
        state.counters["max_ms"] = percentile(latencies, 1.0);
        host.stop();
        for (auto& owner : owners) {
            owner->kill();
            owner->waitForFinished();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--monitor-host")
        return bench::runMonitorHost(argv[2], argc, argv);
    test::XvfbServer xvfb;
    if (!xvfb.running()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("CopyToRow/600msApart", copiesToRows, humanGap)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("CopyToRow/Replaced100to300msLater", copiesToRows, quickGap)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
