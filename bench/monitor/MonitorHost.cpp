/*
 * Runs the clipboard monitor in a child process and reads its reports back in the parent. The two
 * halves meet in a line protocol on the child's standard output: runMonitorHost prints, and
 * MonitorHostProcess starts the child, waits for "ready" and turns later lines into records. The
 * parent reads only when a collect method is called, so a total is as fresh as the last collect.
 */
#include "MonitorHost.h"

#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tandle/platform/DesktopEntry.h"
#include "tandle/platform/FrontmostApplicationX11.h"
#include "tandle/platform/QtExecutor.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/platform/X11Clipboard.h"
#include "tandle/system/ClipboardMonitor.h"
#include "tandle/toast/ToastPresenter.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace tandle::bench {

int runMonitorHost(const char* folder, int argc, char** argv) {
    QApplication app(argc, argv);
    QtExecutor executor(&app);
    const std::filesystem::path root(folder);
    auto defaults = UserDefaults::openFile(QString::fromStdString((root / "s.ini").string()));
    HistoryStore store(root / "history", HistoryStore::noLimit, executor, SystemClock::shared());
    store.load();
    X11Clipboard clipboard;
    FrontmostApplicationX11 frontmost(DesktopEntries(QStringList{}, QString()));
    ToastPresenter toasts(executor);
    ClipboardMonitor monitor(store, clipboard, frontmost, *defaults, toasts, executor,
                             SystemClock::shared());
    // Set before the monitor starts, so that the first row is reported too. The clock is read
    // first, which keeps the formatting and printing out of the reported time.
    store.onInsert = [&store] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const auto& items = store.items.get();
        const std::string text = items.empty() ? std::string() : items.front().text.value_or("");
        std::printf("recorded %lld %lld %s\n", static_cast<long long>(store.totalCount()),
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                    text.c_str());
        // Standard output to a pipe is buffered in blocks; without the flush the parent would get
        // its lines late and in bursts.
        std::fflush(stdout);
    };
    monitor.start();
    // Printed only after the monitor has started, since the parent begins copying on the strength
    // of this line.
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

bool MonitorHostProcess::start() {
    // The child's errors go straight to the benchmark's own stderr, which leaves standard output
    // to the protocol.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QCoreApplication::applicationFilePath(),
                   {"--monitor-host", QString::fromStdString(folder_.string())});
    return process_.waitForReadyRead(10000) && process_.readLine().startsWith("ready");
}

void MonitorHostProcess::readLines() {
    while (process_.canReadLine()) {
        const QByteArray line = process_.readLine().trimmed();
        if (!line.startsWith("recorded "))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 3)
            continue;
        HostRecord record;
        record.total = parts[1].toLongLong();
        record.at =
            std::chrono::steady_clock::time_point(std::chrono::nanoseconds(parts[2].toLongLong()));
        // The 3 stands for the spaces after the first three parts. In "recorded 7 1500 a b" the
        // text starts at 8 + 1 + 4 + 3 = 16 and is "a b", its inner space kept. With an empty text
        // the start lies past the end and the result is empty.
        const qsizetype textStart = parts[0].size() + parts[1].size() + parts[2].size() + 3;
        record.text = QString::fromUtf8(line.mid(textStart));
        records_.push_back(std::move(record));
    }
}

void MonitorHostProcess::collect(std::chrono::milliseconds wait) {
    readLines();
    if (process_.waitForReadyRead(static_cast<int>(wait.count())))
        readLines();
}

void MonitorHostProcess::collectUntil(std::chrono::steady_clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        // Less than a millisecond left is cut to 0 and ends the wait. An ended process can bring
        // nothing more, and waiting on it would return at once and spin; what it wrote before is
        // still read.
        if (left.count() <= 0 || process_.state() == QProcess::NotRunning) {
            readLines();
            return;
        }
        collect(left);
    }
}

void MonitorHostProcess::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished();
}

} // namespace tandle::bench
