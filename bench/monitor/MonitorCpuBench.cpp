// CPU cost of watching the clipboard: ours against another clipboard manager, when one is
// installed. Each manager runs in a process of its own on a private X server; another client
// copies 100 texts at a human-like pace (one every 0.6 s, beyond the 0.5 s poll), then the
// manager sits idle for 30 s. CPU is user + system time of the manager's process tree, read
// from /proc, children that have finished included. Not a test: run it by hand.
//
//   MonitorCpuBench                         the benchmarks
//   MonitorCpuBench --monitor-host FOLDER   our monitor alone, as the benchmarks start it

#include "MonitorHost.h"
#include "bench/summon/ProcessCpu.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tandle;

namespace {

constexpr int copies = 100;
// The gap has to stay longer than the manager's poll. With two copies inside one poll the second
// would replace the first unseen, and the "recorded" counter would fall short of the copies made.
constexpr int copyGapMs = 600;
// The benchmark name "Idle30s/" in main spells this number out, so the two change together.
constexpr int idleSeconds = 30;

// One clipboard manager under measure.
struct Manager {
    virtual ~Manager() = default;
    virtual bool start() = 0;
    virtual pid_t pid() const = 0;
    // How many of the copies it has recorded.
    virtual int recorded() = 0;
    virtual void stop() = 0;
};

class TandleManager final : public Manager {
public:
    bool start() override { return host_.start(); }
    pid_t pid() const override { return host_.pid(); }
    int recorded() override {
        // The total comes from the last line parsed, so pending output is read first, with up to
        // 50 ms for a line still on its way.
        host_.collect(std::chrono::milliseconds(50));
        return static_cast<int>(host_.total());
    }
    void stop() override { host_.stop(); }

private:
    // Declared before the host, which takes its path at construction. Members are destroyed in
    // reverse order, so the host process is stopped before its folder object goes.
    test::TempDir dir_;
    bench::MonitorHostProcess host_{dir_.path()};
};

class CopyqManager final : public Manager {
public:
    CopyqManager() {
        const auto home = QString::fromStdString(dir_.path().string());
        QDir(home).mkpath("run");
        // The runtime directory must be accessible to its owner alone, the mode 0700 that the XDG
        // rules ask for.
        QFile::setPermissions(home + "/run",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Starts from the benchmark's own environment, so that PATH and DISPLAY carry over, then
        // points home, settings, data and runtime files into the temporary folder. The user's own
        // copyq and its history stay out of the measurement.
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("HOME", home);
        env_.insert("XDG_CONFIG_HOME", home + "/config");
        env_.insert("XDG_DATA_HOME", home + "/data");
        env_.insert("XDG_RUNTIME_DIR", home + "/run");
        env_.insert("QT_QPA_PLATFORM", "xcb");
    }
    bool start() override {
        server_.setProcessEnvironment(env_);
        // Without arguments copyq runs as the server in this very process, so its process id is
        // the root of the tree to measure. With arguments, as in command(), it is a short-lived
        // client of that server.
        server_.start("copyq", {});
        if (!server_.waitForStarted(10000))
            return false;
        // Ready once it answers a command.
        for (int i = 0; i < 100; ++i) {
            if (command({"count"}).has_value())
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    pid_t pid() const override { return static_cast<pid_t>(server_.processId()); }
    // A failed query gives -1, which keeps it apart from a history that is really empty.
    int recorded() override { return command({"count"}).value_or(-1); }
    void stop() override {
        command({"exit"});
        // The server gets 5 s to leave on its own after "exit", and is killed only when it is
        // still running then.
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }

private:
    // Runs one copyq client to its end. Nothing is returned when it fails or takes over 5 s;
    // output that is not a number gives 0, so a command that prints nothing still counts as
    // answered.
    std::optional<int> command(const QStringList& args) {
        QProcess client;
        client.setProcessEnvironment(env_);
        client.start("copyq", args);
        if (!client.waitForFinished(5000) || client.exitCode() != 0)
            return std::nullopt;
        bool ok = false;
        const int value = client.readAllStandardOutput().trimmed().toInt(&ok);
        return ok ? std::optional(value) : std::optional(0);
    }

    test::TempDir dir_;
    QProcessEnvironment env_;
    QProcess server_;
};

std::unique_ptr<Manager> makeManager(const std::string& name) {
    if (name == "copyq")
        return std::make_unique<CopyqManager>();
    return std::make_unique<TandleManager>();
}

// Another application copies `text`; true once it owns the clipboard.
bool copyAsAnotherClient(std::vector<std::unique_ptr<QProcess>>& owners, const QString& text) {
    auto owner = std::make_unique<QProcess>();
    // The same text is offered under three target names, so a manager finds it whichever of them
    // it asks for.
    owner->start(TANDLE_CLIPBOARD_OWNER, {"--offer", "UTF8_STRING", text, "--offer", "text/plain",
                                          text, "--offer", "STRING", text});
    const bool ready = owner->waitForReadyRead(10000) && owner->readLine().startsWith("ready");
    // An X client serves its selection itself, so the copy exists only while its process lives.
    // Destroying the QProcess would kill it, hence the caller keeps each one, ready or not.
    owners.push_back(std::move(owner));
    return ready;
}

void copiesByAnotherClient(benchmark::State& state, const std::string& name) {
    for (auto _ : state) {
        auto manager = makeManager(name);
        if (!manager->start()) {
            state.SkipWithError("the clipboard manager did not start");
            return;
        }
        QThread::sleep(2); // let start-up work settle
        std::vector<std::unique_ptr<QProcess>> owners;
        // Read after the settling pause, so that only the difference from here on counts and
        // start-up work stays out.
        const double before = bench::processTreeCpuSeconds(manager->pid());
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < copies; ++i) {
            // The number makes each text different from the one before, so each copy is new
            // content for the manager.
            if (!copyAsAnotherClient(owners, QStringLiteral("copy number %1 · ✓").arg(i))) {
                state.SkipWithError("the other client could not copy");
                return;
            }
            QThread::msleep(copyGapMs);
        }
        QThread::msleep(1000); // the last copy's poll
        // Taken before recorded() is called, because answering that query costs the manager CPU
        // time too. The owners are children of the benchmark, not of the manager, and so are not
        // in this sum.
        const double cpu = bench::processTreeCpuSeconds(manager->pid()) - before;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        // For example, 0.25 s of CPU gives 250 ms in all and 2.5 ms per copy.
        state.counters["cpu_ms"] = cpu * 1000;
        state.counters["cpu_ms_per_copy"] = cpu * 1000 / copies;
        state.counters["recorded"] = manager->recorded();
        manager->stop();
        for (auto& owner : owners) {
            owner->kill();
            owner->waitForFinished();
        }
    }
}

void idle(benchmark::State& state, const std::string& name) {
    for (auto _ : state) {
        auto manager = makeManager(name);
        if (!manager->start()) {
            state.SkipWithError("the clipboard manager did not start");
            return;
        }
        QThread::sleep(2);
        const double before = bench::processTreeCpuSeconds(manager->pid());
        QThread::sleep(idleSeconds);
        const double cpu = bench::processTreeCpuSeconds(manager->pid()) - before;
        // The nominal length is reported, not a measured one; the CPU counters are the result that
        // matters here.
        state.SetIterationTime(idleSeconds);
        state.counters["cpu_ms"] = cpu * 1000;
        // Percent of one core: 0.3 s of CPU over 30 s is 1 percent.
        state.counters["cpu_percent"] = cpu * 100 / idleSeconds;
        manager->stop();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Handled before anything else is set up: the child must use the display it inherits instead
    // of starting a server, and runMonitorHost makes its own QApplication, of which a process can
    // have only one.
    if (argc > 2 && std::string(argv[1]) == "--monitor-host")
        return bench::runMonitorHost(argv[2], argc, argv);
    test::XvfbServer xvfb;
    if (!xvfb.running()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    // MonitorHostProcess asks this object for the program's path in order to start it again as the
    // host.
    QCoreApplication app(argc, argv);
    std::vector<std::string> managers{"tandle"};
    if (!QStandardPaths::findExecutable("copyq").isEmpty())
        managers.push_back("copyq");
    for (const auto& name : managers) {
        // One iteration is a whole session with its own manager, so the library must not repeat it
        // to gain precision. Manual time makes it report what SetIterationTime was given, without
        // the start and the settling pause.
        benchmark::RegisterBenchmark(("CopiesByAnotherClient/" + name).c_str(),
                                     copiesByAnotherClient, name)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("Idle30s/" + name).c_str(), idle, name)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
