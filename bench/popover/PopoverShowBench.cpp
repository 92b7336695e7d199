// Opening the real popover (offscreen) over a history of 20 texts (one page, which hiding leaves
// as it is), with a small copy before each opening, before and after a 50 MB copy: the time of
// one opening, and the resident memory before the huge copy and after it (once it is stored and
// the popover has been opened and closed again). Run by hand.
#include "app/rows/RowFixture.h"
#include "bench/OffscreenBenchmarks.h"
#include "tandle/popover/PopoverLayoutRules.h"
#include "tandle/popover/PopoverView.h"
#include "tandle/presentation/PopoverPanel.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace tandle;

namespace {

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// About `bytes` of ordinary text in lines, as a log file or a dump would be copied.
std::string hugeText(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 100);
    for (int line = 0; text.size() < bytes; ++line)
        text += "2026-12-14 12:00:" + std::to_string(line % 60) + " worker " +
                std::to_string(line) + " finished a task in 12 ms, colour #3366ff ✓\n";
    return text;
}

struct Scene : test::RowFixture {
    PopoverPanel panel{QSize(popoverWidth, popoverHeight), 10, *defaults};
    PopoverView* view = new PopoverView(
        PopoverLayoutServices{env, *defaults, {}, {}, [this] { return clock.now(); }, {}});

    Scene() {
        for (int i = 0; i < 20; ++i)
            addText("clip " + std::to_string(i) + " lorem ipsum https://example.org/" +
                        std::to_string(i),
                    std::string("org.example.editor"), std::string("Editor"));
        view->hostIn(panel);
        open();
        close();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            executor.runMain();
            QCoreApplication::processEvents();
        }
    }
    void open() {
        panel.makeKeyAndOrderFront();
        settle();
    }
    // What hiding the panels does: the window goes back to the newest page.
    void close() {
        panel.orderOut();
        store.resetToInitialPage();
        settle();
    }
};

void BM_PopoverOpen(benchmark::State& state) {
    const bool afterHugeCopy = state.range(0) > 0;
    Scene scene;
    const double before = residentMegabytes();
    if (afterHugeCopy) {
        scene.addText(hugeText(50'000'000), std::string("org.example.terminal"),
                      std::string("Terminal"));
        scene.open();
        scene.close();
    }
    const double after = residentMegabytes();
    int copies = 0;
    for (auto _ : state) {
        scene.open();
        state.PauseTiming();
        scene.close();
        // Another small copy between openings, as in use: the rows are built anew.
        scene.addText("later copy " + std::to_string(++copies), std::nullopt, std::nullopt);
        state.ResumeTiming();
    }
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = after;
    state.counters["rss_growth_MB"] = after - before;
}
BENCHMARK(BM_PopoverOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return tandle::bench::runOffscreenBenchmarks(argc, argv);
}
