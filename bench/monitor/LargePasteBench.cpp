// One text of the history, 20 or 50 MiB, copied back and pasted into another client (xclip
// reading it over the X selection, incrementally), with the monitor as the program composes it on
// a private X server. The time is from the copy asked for until the reader has every byte; beside
// it the longest the main thread went without turning its event loop (what an answer to a window
// manager's ping waits for at worst), the main thread's own CPU time in that gap, which a busy
// machine's waits for a processor do not inflate, and the CPU the whole program spent on the
// paste (its reading, conversion and serving, every thread). Not a test: run it by hand, from a
// Release build.

#include "bench/monitor/PrivateXServerBenchmarks.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "support/TempDir.h"
#include "tandle/platform/DesktopEntry.h"
#include "tandle/platform/FrontmostApplicationX11.h"
#include "tandle/platform/QtExecutor.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/platform/X11Clipboard.h"
#include "tandle/system/ClipboardMonitor.h"
#include "tandle/toast/ToastPresenter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace tandle;

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

// Mixed text (Latin with some Cyrillic and CJK, mostly one-byte) of exactly `bytes` UTF-8 bytes.
std::string largeText(std::size_t bytes) {
    const std::string line = "Line of a large log, with a little текст and 文字 in it.\n";
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() + line.size() <= bytes)
        text += line;
    text.append(bytes - text.size(), 'x');
    return text;
}

// CPU time of the calling thread, in ms.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// CPU time of the whole process, every thread, in ms.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Spins the event loop until `done`, or `limitMs` passed; false then.
template <class Done> bool spinUntil(Done done, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void largeTextPasted(benchmark::State& state) {
    const std::size_t textBytes = std::size_t(state.range(0)) * mebibyte;
    test::TempDir dir;
    QtExecutor executor(qApp);
    auto defaults = UserDefaults::openFile(QString::fromStdString((dir / "s.ini").string()));
    HistoryStore store(dir / "history", HistoryStore::noLimit, executor, SystemClock::shared());
    store.load();
    bool landed = false;
    store.onInsert = [&landed] { landed = true; };
    store.addText(largeText(textBytes), std::string("org.example.Editor"), std::string("Editor"));
    if (!spinUntil([&] { return landed && !store.items.get().empty(); }, 120000)) {
        state.SkipWithError("the text did not land");
        return;
    }
    X11Clipboard clipboard;
    FrontmostApplicationX11 frontmost(DesktopEntries(QStringList{}, QString()));
    ToastPresenter toasts(executor);
    ClipboardMonitor monitor(store, clipboard, frontmost, *defaults, toasts, executor,
                             SystemClock::shared());
    monitor.start();
    const ClipboardItem item = store.items.get().front();
    const auto pasted = dir / "pasted.txt";
    double worstGap = 0;
    double worstCpu = 0;
    double programCpu = 0;
    for (auto _ : state) {
        // Another copy of ours first, so the one measured is a change of contents.
        clipboard.write({.text = QStringLiteral("before")});
        monitor.syncAfterOwnWrite();
        spinUntil([] { return false; }, 200);

        double longest = 0;
        double longestCpu = 0; // the main thread's own time in the gap, without waits for a CPU
        double cpuAtTick = threadCpuMs();
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            const double cpu = threadCpuMs();
            longestCpu = std::max(longestCpu, cpu - cpuAtTick);
            cpuAtTick = cpu;
            sinceTick.restart();
        });
        QElapsedTimer whole;
        whole.start();
        const double cpuBefore = processCpuMs();
        sinceTick.start();
        tick.start();
        monitor.copyItem(item, store, std::nullopt, false);
        const auto offered = [] {
            const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
            return mime && mime->text().size() > 1000;
        };
        if (!spinUntil(offered, 60000)) {
            state.SkipWithError("the text was not copied");
            return;
        }
        // Spawned without a fork of this large process, which would hold the main thread itself.
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init(&output);
        posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, pasted.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const char* args[] = {"xclip", "-selection",  "clipboard", "-o",
                              "-t",    "UTF8_STRING", nullptr};
        pid_t reader = 0;
        const int spawned = posix_spawnp(&reader, "xclip", &output, nullptr,
                                         const_cast<char* const*>(args), environ);
        posix_spawn_file_actions_destroy(&output);
        int status = 0;
        if (spawned != 0 ||
            !spinUntil([&] { return waitpid(reader, &status, WNOHANG) == reader; }, 120000)) {
            state.SkipWithError("the paste did not end");
            return;
        }
        tick.stop();
        programCpu += processCpuMs() - cpuBefore;
        if (const auto size = std::filesystem::file_size(pasted); size != textBytes) {
            std::fprintf(stderr, "pasted %zu bytes of %zu\n", std::size_t(size), textBytes);
            state.SkipWithError("the paste was not whole");
            return;
        }
        worstGap = std::max(worstGap, longest);
        worstCpu = std::max(worstCpu, longestCpu);
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
    }
    state.counters["longest_main_task_ms"] = worstGap;
    state.counters["longest_main_task_cpu_ms"] = worstCpu;
    state.counters["program_cpu_ms"] = programCpu / double(state.iterations());
    state.counters["text_MiB"] = double(textBytes) / double(mebibyte);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnPrivateXServer(argc, argv, [] {
        benchmark::RegisterBenchmark("LargeTextPasted", largeTextPasted)
            ->Arg(20)
            ->Arg(50)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    });
}
