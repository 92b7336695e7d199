// Transient memory of recording one large text copied by another client: the whole road from
// the X selection through the clipboard monitor into the history file. The figure is the
// process's peak resident size during the copy less its resident size before it, against the
// text's size in UTF-8. Runs on a private X server with xclip as the owner. Not a test: run it
// by hand, from a Release build.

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
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <fstream>
#include <string>

using namespace tandle;

namespace {

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

// Makes the peak resident size start again from the present one.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out.flush());
}

// Mixed text (Latin with some Cyrillic and CJK, mostly one-byte) of `bytes` UTF-8 bytes.
std::string largeText(std::size_t bytes) {
    const std::string line = "Line of a large log, with a little текст and 文字 in it.\n";
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

void largeTextCopied(benchmark::State& state) {
    const auto megabytes = static_cast<std::size_t>(state.range(0));
    test::TempDir dir;
    QtExecutor executor(qApp);
    auto defaults = UserDefaults::openFile(QString::fromStdString((dir / "s.ini").string()));
    HistoryStore store(dir / "history", HistoryStore::noLimit, executor, SystemClock::shared());
    store.load();
    X11Clipboard clipboard;
    FrontmostApplicationX11 frontmost(DesktopEntries(QStringList{}, QString()));
    ToastPresenter toasts(executor);
    ClipboardMonitor monitor(store, clipboard, frontmost, *defaults, toasts, executor,
                             SystemClock::shared());
    const auto file = dir / "large.txt";
    { std::ofstream(file, std::ios::binary) << largeText(megabytes * 1024 * 1024); }
    for (auto _ : state) {
        QProcess owner;
        owner.start("xclip",
                    {"-selection", "clipboard", "-i", QString::fromStdString(file.string())});
        owner.waitForFinished(30000);
        QElapsedTimer waited;
        waited.start();
        while (clipboard.changeCount() == monitor.lastChangeCount() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double before = statusMiB("VmRSS");
        if (!resetPeak())
            state.SkipWithError("cannot reset the peak resident size");
        bool recorded = false;
        store.onInsert = [&recorded] { recorded = true; };
        monitor.checkPasteboard();
        while (!recorded && waited.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double peak = statusMiB("VmHWM");
        if (!recorded)
            state.SkipWithError("the text was not recorded");
        state.counters["text_MiB"] = double(megabytes);
        state.counters["peak_delta_MiB"] = peak - before;
        state.counters["times_text"] = (peak - before) / double(megabytes);
        state.SetIterationTime(double(waited.elapsed()) / 1000.0);
    }
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnPrivateXServer(argc, argv, [] {
        benchmark::RegisterBenchmark("LargeTextCopied", largeTextCopied)
            ->Arg(50)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    });
}
