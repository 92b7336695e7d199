// The real program on a private X server with its panel shown, around large items: the main
// thread's longest step (MainThreadProbe: the longest wait for an answer to a window manager's
// ping; beside it the main thread's own CPU time in that answer), with the panel hidden and shown
// in turn meanwhile, while
//  - another client's 50 MB text is read and lands in a history of 1,000 texts, and when Ctrl+E
//    (edit) is pressed on it just after (largeTextLanding);
//  - a query is typed key by key into the spotlight panel over two 50 MB logs (twoLogsSearch);
//  - images held while the history's disk was full are written once it is freed
//  (heldImagesWritten);
//  - another client's copy of 5,000 files is recorded (fiveThousandFiles).
// The program runs pinned to one CPU (TANDLE_FREEZE_CPU, else the last one), as on a loaded
// machine: its threads then take turns, and a thread the main one waits for is slow to finish.
// Run by hand on a Release build, as root (the full disk is a small tmpfs mounted for the run);
// never part of ctest.
// Qt first: the X11 headers define names Qt uses.
#include <QColor>
#include <QImage>

#include "CopiedFileList.h"
#include "MainThreadProbe.h"
#include "SummonSession.h"

#include "bench/store/SearchHistory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <X11/keysym.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

using namespace tandle;
using bench::MainThreadProbe;
using bench::SummonSession;

namespace {

constexpr std::size_t logBytes = 50'000'000;

test::XvfbServer& server() {
    static test::XvfbServer xvfb;
    return xvfb;
}

void writeSettings(const std::filesystem::path& home, const std::string& style) {
    std::filesystem::create_directories(home / "config" / "tandle");
    std::ofstream(home / "config" / "tandle" / "tandle.conf")
        << "[General]\nhasCompletedOnboarding=true\ndisplayStyle=" << style << "\n";
}

// A history of `texts` short texts, then `logs` logs of 50 MB as the newest items, indexed.
void writeHistory(const std::filesystem::path& home, int texts, int logs) {
    SQLiteHistoryDatabase db(home / "data" / "tandle" / "history.sqlite3");
    (void)db.open();
    const auto words = bench::vocabulary();
    std::mt19937 random(11);
    std::vector<ClipboardItem> items;
    for (int i = 0; i < texts; ++i) {
        ClipboardItem item;
        item.id = Uuid::generate();
        item.text = bench::itemText(i, words, random);
        item.createdAt = Date{1.7e9 + i};
        item.sourceBundleID = "org.gnome.TextEditor";
        item.sourceAppName = "Text Editor";
        items.push_back(std::move(item));
    }
    db.insertBatch(items);
    for (int i = 0; i < logs; ++i) {
        ClipboardItem log;
        log.id = Uuid::generate();
        log.text = bench::logText(logBytes) + std::to_string(i);
        log.createdAt = Date{1.8e9 + i};
        log.sourceBundleID = "org.gnome.Terminal";
        log.sourceAppName = "Terminal";
        db.insert(log);
    }
    bench::buildIndex(db);
    db.close();
}

std::size_t imageFiles(const std::filesystem::path& home) {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it(home / "data" / "tandle" / "images", error), end;
         !error && it != end; it.increment(error))
        ++count;
    return count;
}

// Pins every thread of `pid` (and so the threads they start) to one CPU.
void pinToOneCpu(pid_t pid) {
    const char* chosen = std::getenv("TANDLE_FREEZE_CPU");
    const int cpu =
        chosen ? std::atoi(chosen) : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)) - 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
}

// Starts the program and shows its panel; the panel's window, nothing once skipped.
std::optional<Window> launchAndShow(benchmark::State& state, SummonSession& session) {
    if (!session.launchUntilReady()) {
        state.SkipWithError("the program did not get ready");
        return std::nullopt;
    }
    pinToOneCpu(session.pid());
    session.idle(2000);
    if (!session.pressUntilShown() || !session.shownFrame()) {
        state.SkipWithError("the panel did not show");
        return std::nullopt;
    }
    session.idle(2000);
    return session.shownFrame()->window;
}

// Hides and shows the panel in turn with the hot key, at most once every 500 ms, as a user
// looking at the history meanwhile does; call it between pings.
class Toggler {
public:
    explicit Toggler(SummonSession& session) : session_(session) {}
    void operator()() {
        const std::int64_t now = bench::monotonicNanoseconds();
        if (now < next_)
            return;
        next_ = now + 500'000'000;
        session_.pressKey(XK_b, SummonSession::control);
        ++presses_;
    }
    // Leaves the panel shown.
    void finish() {
        if (presses_ % 2 == 1)
            session_.pressKey(XK_b, SummonSession::control);
        presses_ = 0;
        session_.idle(300);
    }

private:
    SummonSession& session_;
    std::int64_t next_ = 0;
    int presses_ = 0;
};

bool copyWithXclip(const std::string& type, const std::filesystem::path& file) {
    const std::string command =
        "xclip -selection clipboard -t " + type + " -i '" + file.string() + "'";
    return std::system(command.c_str()) == 0;
}

// The longest answer as `name`_ms, and the main thread's CPU time in the longest single answer
// as `name`_cpu_ms (what the program itself did, without a busy machine's waits for a CPU).
void report(benchmark::State& state, const std::string& name, double ms,
            const MainThreadProbe& probe) {
    if (ms < 0)
        state.SkipWithError(("no answer in " + name).c_str());
    state.counters[name + "_ms"] = std::max(state.counters[name + "_ms"].value, ms);
    state.counters[name + "_cpu_ms"] =
        std::max(state.counters[name + "_cpu_ms"].value, probe.longestCpuMs());
}

void largeTextLanding(benchmark::State& state) {
    server();
    test::TempDir work;
    const auto text = work / "log.txt";
    std::ofstream(text) << bench::logText(logBytes);
    for (auto _ : state) {
        const auto home = work / "home";
        std::filesystem::remove_all(home);
        writeSettings(home, "popover");
        writeHistory(home, 1000, 0);
        SummonSession session(home);
        const auto panel = launchAndShow(state, session);
        if (!panel)
            return;
        MainThreadProbe probe;
        probe.watchCpuOf(session.pid());
        Toggler toggle(session);
        const std::int64_t before = session.storedRows();
        std::int64_t copied = 0;
        std::int64_t landed = 0;
        const double landing = probe.longestStepUntil(
            *panel,
            [&] {
                copied = bench::monotonicNanoseconds();
                if (!copyWithXclip("UTF8_STRING", text))
                    state.SkipWithError("xclip did not take the clipboard");
            },
            [&] {
                toggle();
                if (session.storedRows() <= before)
                    return false;
                landed = bench::monotonicNanoseconds();
                return true;
            },
            1000, 60000);
        report(state, "landing", landing, probe);
        state.counters["landed_s"] = double(landed - copied) / 1e9;
        toggle.finish();
        // Edit the new row a second after it landed, and the 4 s after.
        const double edit = probe.longestStep(
            *panel, [&] { session.pressKey(XK_e, SummonSession::control); }, 4000);
        report(state, "edit", edit, probe);
        session.idle(200);
        state.SetIterationTime(std::max(landing, edit) / 1000);
        session.stop();
    }
}

void twoLogsSearch(benchmark::State& state) {
    server();
    test::TempDir work;
    const auto home = work / "home";
    writeSettings(home, "spotlight");
    writeHistory(home, 1000, 2);
    SummonSession session(home);
    const auto panel = launchAndShow(state, session);
    if (!panel)
        return;
    session.idle(5000);
    MainThreadProbe probe;
    probe.watchCpuOf(session.pid());
    for (auto _ : state) {
        double longest = 0;
        // "handled" is in both logs, "zqxj" in nothing: every row is looked through.
        for (const std::string query : {"handled", "zqxj"}) {
            for (char c : query) {
                const double ms = probe.longestStep(
                    *panel, [&] { session.pressKey(static_cast<KeySym>(c)); }, 1500);
                report(state, "search_key", ms, probe);
                longest = std::max(longest, ms);
                session.idle(20);
            }
            for (std::size_t i = 0; i < query.size(); ++i) {
                const double ms = probe.longestStep(
                    *panel, [&] { session.pressKey(XK_BackSpace); }, 1500);
                report(state, "erase_key", ms, probe);
                longest = std::max(longest, ms);
                session.idle(20);
            }
        }
        state.SetIterationTime(longest / 1000);
    }
    session.stop();
}

// A small file system of the history's own that the run fills and frees.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& at, int megabytes) : at_(at) {
        std::filesystem::create_directories(at);
        const std::string options = "size=" + std::to_string(megabytes) + "m";
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Writes a filler file until the disk takes no more.
    void fill() {
        std::FILE* filler = std::fopen((at_ / "filler").c_str(), "wb");
        const std::string block(64 * 1024, 'f');
        while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        if (filler)
            std::fclose(filler);
    }
    void free() { std::filesystem::remove(at_ / "filler"); }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

// A PNG of random pixels (so it stays large once compressed), `side` pixels square.
std::filesystem::path noiseImage(const std::filesystem::path& folder, int index, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    std::mt19937 random(static_cast<unsigned>(index));
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random() | 0xff000000u;
    }
    const auto path = folder / ("noise-" + std::to_string(index) + ".png");
    image.save(QString::fromStdString(path.string()), "PNG");
    return path;
}

constexpr int heldImages = 10;

void heldImagesWritten(benchmark::State& state) {
    server();
    test::TempDir work;
    std::vector<std::filesystem::path> images;
    for (int i = 0; i < heldImages; ++i)
        images.push_back(noiseImage(work.path(), i, 800)); // about 2.5 MB each
    for (auto _ : state) {
        const auto home = work / "home";
        std::filesystem::remove_all(home);
        writeSettings(home, "popover");
        SmallDisk disk(home / "data", 96);
        if (!disk.mounted()) {
            state.SkipWithError("no tmpfs could be mounted (run as root)");
            return;
        }
        writeHistory(home, 200, 0);
        SummonSession session(home);
        const auto panel = launchAndShow(state, session);
        if (!panel)
            return;
        disk.fill();
        for (const auto& image : images) {
            if (!copyWithXclip("image/png", image)) {
                state.SkipWithError("xclip did not take the clipboard");
                return;
            }
            session.idle(1200);
        }
        session.idle(2000);
        const std::size_t before = imageFiles(home);
        if (before >= heldImages) {
            state.SkipWithError("the full disk took the images");
            return;
        }
        MainThreadProbe probe;
        probe.watchCpuOf(session.pid());
        Toggler toggle(session);
        // Until every image is in its file (the writer retries within 10 s), and 3 s more.
        const double written = probe.longestStepUntil(
            *panel, [&] { disk.free(); },
            [&] {
                toggle();
                return imageFiles(home) >= heldImages;
            },
            3000, 60000);
        report(state, "held_images", written, probe);
        state.counters["held_at_full_disk"] = double(heldImages - before);
        state.SetIterationTime(std::max(written, 0.0) / 1000);
        session.stop();
    }
}

void fiveThousandFiles(benchmark::State& state) {
    server();
    constexpr int fileCount = 5000;
    test::TempDir work;
    const auto home = work / "home";
    writeSettings(home, "popover");
    writeHistory(home, 1000, 0);
    SummonSession session(home);
    const auto panel = launchAndShow(state, session);
    if (!panel)
        return;
    MainThreadProbe probe;
    probe.watchCpuOf(session.pid());
    Toggler toggle(session);
    int copy = 0;
    for (auto _ : state) {
        const auto folder = work / ("copy-" + std::to_string(copy++));
        const auto list = work / "uri-list";
        bench::writeCopiedFileList(folder, list, fileCount);
        const std::int64_t before = session.storedRows();
        const double ms = probe.longestStepUntil(
            *panel,
            [&] {
                if (!copyWithXclip("text/uri-list", list))
                    state.SkipWithError("xclip did not take the clipboard");
            },
            [&] {
                toggle();
                return session.storedRows() >= before + fileCount;
            },
            2000, 120000);
        report(state, "files", ms, probe);
        toggle.finish();
        state.SetIterationTime(std::max(ms, 0.0) / 1000);
        session.idle(500);
    }
    session.stop();
}

} // namespace

BENCHMARK(largeTextLanding)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(twoLogsSearch)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(heldImagesWritten)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(fiveThousandFiles)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
