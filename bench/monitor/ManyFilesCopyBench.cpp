// One copy of 5,000 files seen by the clipboard monitor, recorded into a real history store.
// The first figure is the longest single step the main thread runs from the reading's answer
// until every row is in: the examination itself and each task it leaves on the main queue. Work
// on the background queue runs too but is not counted; a panel stays responsive while each main
// step keeps under a frame (16 ms). The second records the same copy on real threads while the
// main thread keeps making the reads a panel makes as it shows, and times the longest of them:
// what a show waits for while the background holds the history file.
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "support/FakeClipboard.h"
#include "support/FakeFrontmostApplication.h"
#include "support/TempDir.h"
#include "tandle/platform/QtExecutor.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/system/ClipboardMonitor.h"
#include "tandle/toast/ToastPresenter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

using namespace tandle;

namespace {

constexpr int fileCount = 5000;

// Runs each main task on its own and times it; background tasks run between them, untimed.
class StepTimingExecutor final : public Executor {
public:
    void postMain(std::function<void()> task) override { main_.push_back(std::move(task)); }
    void postMainAfter(double, std::function<void()> task) override {
        main_.push_back(std::move(task));
    }
    void runInBackground(TaskPriority, std::function<void()> task) override {
        background_.push_back(std::move(task));
    }

    template <typename Step> double timed(Step&& step) {
        const auto start = std::chrono::steady_clock::now();
        step();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        longest = std::max(longest, took.count());
        ++steps;
        return took.count();
    }
    void drain() {
        while (!main_.empty() || !background_.empty()) {
            while (!background_.empty()) {
                auto task = std::move(background_.front());
                background_.pop_front();
                task();
            }
            if (main_.empty())
                continue;
            auto task = std::move(main_.front());
            main_.pop_front();
            timed(task);
        }
    }

    double longest = 0;
    int steps = 0;

private:
    std::deque<std::function<void()>> main_;
    std::deque<std::function<void()>> background_;
};

const QList<QUrl>& copiedFiles() {
    static test::TempDir folder;
    static QList<QUrl> urls;
    if (!urls.isEmpty())
        return urls;
    std::filesystem::create_directories(folder / "copied");
    for (int i = 0; i < fileCount; ++i) {
        const auto path = folder / "copied" / ("photo " + std::to_string(i) + ".jpg");
        std::ofstream(path) << i;
        urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
    }
    return urls;
}

void BM_MonitorRecordsFiveThousandFiles(benchmark::State& state) {
    const auto& urls = copiedFiles();
    double longest = 0;
    double examination = 0;
    int steps = 0;
    for (auto _ : state) {
        test::TempDir folder;
        FakeClock clock;
        StepTimingExecutor executor;
        auto defaults =
            UserDefaults::openFile(QString::fromStdString((folder / "settings.ini").string()));
        HistoryStore store(folder / "history", HistoryStore::noLimit, executor, clock);
        store.load();
        test::FakeClipboard clipboard;
        test::FakeFrontmostApplication frontmost;
        frontmost.set("org.gnome.Nautilus", "Files");
        ToastPresenter toasts(executor);
        ClipboardMonitor monitor(store, clipboard, frontmost, *defaults, toasts, executor, clock);
        ClipboardContents copy;
        copy.types << clipboard_types::uriList << clipboard_types::gnomeCopiedFiles;
        copy.fileUrls = urls;
        clipboard.simulateCopy(copy);
        monitor.checkPasteboard();
        executor.drain();

        examination = std::max(examination, executor.timed([&] { clipboard.answerReads(); }));
        executor.drain();
        if (store.totalCount() != fileCount)
            state.SkipWithError("not every file was recorded");
        state.SetIterationTime(executor.longest);
        longest = std::max(longest, executor.longest);
        steps = executor.steps;
    }
    state.counters["longest_ms"] = longest * 1000;
    state.counters["examination_ms"] = examination * 1000;
    state.counters["main_steps"] = steps;
}
BENCHMARK(BM_MonitorRecordsFiveThousandFiles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Every millisecond while the copy is recorded, the main thread counts each category as the
// popover's tabs do at a show. worst_read_ms is the longest such read (the wait for the history
// file included); worst_gap_ms the longest the event loop went between two of them.
void BM_ShowReadsWhileFiveThousandFilesArrive(benchmark::State& state) {
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : copiedFiles())
        paths.emplace_back(url.toLocalFile().toStdString());
    double worstRead = 0;
    double worstGap = 0;
    int reads = 0;
    for (auto _ : state) {
        test::TempDir folder;
        FakeClock clock;
        QtExecutor executor(qApp);
        HistoryStore store(folder / "history", HistoryStore::noLimit, executor, clock);
        store.load();
        double longestRead = 0;
        double longestGap = 0;
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QElapsedTimer sinceLast;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, static_cast<double>(sinceLast.nsecsElapsed()) / 1e9);
            const auto start = std::chrono::steady_clock::now();
            for (ItemCategory category : allItemCategories)
                benchmark::DoNotOptimize(store.countUpTo(100, category));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            longestRead = std::max(longestRead, took.count());
            ++reads;
            if (!store.isRecordingFiles())
                loop.quit();
            sinceLast.restart();
        });
        store.addFilesInBackground(paths, std::string("org.gnome.Nautilus"), std::string("Files"));
        sinceLast.start();
        tick.start();
        loop.exec();
        executor.waitForBackgroundWork();
        if (store.totalCount() != fileCount)
            state.SkipWithError("not every file was recorded");
        state.SetIterationTime(longestRead);
        worstRead = std::max(worstRead, longestRead);
        worstGap = std::max(worstGap, longestGap);
    }
    state.counters["worst_read_ms"] = worstRead * 1000;
    state.counters["worst_gap_ms"] = worstGap * 1000;
    state.counters["reads"] = benchmark::Counter(reads, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowReadsWhileFiveThousandFilesArrive)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
