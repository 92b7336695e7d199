#pragma once

#include <QProcess>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace tandle::bench {

// Our clipboard monitor as the program composes it (the X clipboard, the frontmost application,
// a history store in `folder`, the Qt event loop as executor), run in a process of its own by
// the benchmarks that start this very program with `--monitor-host FOLDER`. It prints "ready"
// once it watches, then one line for each row the history takes: "recorded TOTAL NS TEXT", NS
// on the steady clock, which every process of the machine shares.
int runMonitorHost(const char* folder, int argc, char** argv);

// One row as the host reported it.
struct HostRecord {
    long long total = 0; // rows in the history once it was taken
    std::chrono::steady_clock::time_point at;
    QString text; // the newest item's text
};

// The host process, started by a benchmark, and what it has reported so far.
class MonitorHostProcess {
public:
    explicit MonitorHostProcess(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~MonitorHostProcess() { stop(); }
    MonitorHostProcess(const MonitorHostProcess&) = delete;
    MonitorHostProcess& operator=(const MonitorHostProcess&) = delete;

    // True once the host watches the clipboard.
    bool start();
    pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
    // Reads every line the host has written, waiting up to `wait` for more.
    void collect(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Reads what comes until `until`.
    void collectUntil(std::chrono::steady_clock::time_point until);
    const std::vector<HostRecord>& records() const { return records_; }
    long long total() const { return records_.empty() ? 0 : records_.back().total; }
    void stop();

private:
    void readLines();

    std::filesystem::path folder_;
    QProcess process_;
    std::vector<HostRecord> records_;
};

} // namespace tandle::bench
