// Qt first: the X11 headers define names Qt uses.
#include <QImage>

#include "FreezeRun.h"

#include "bench/store/SearchHistory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "support/XvfbServer.h"

#include <X11/keysym.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace tandle::bench {

// The server is a function-local static: the first call starts it, later calls do nothing, and it
// lives until the process exits.
void useXServer() {
    static test::XvfbServer xvfb;
}

void writeSettings(const std::filesystem::path& home, const std::string& style) {
    std::filesystem::create_directories(home / "config" / "tandle");
    std::ofstream(home / "config" / "tandle" / "tandle.conf")
        << "[General]\nhasCompletedOnboarding=true\ndisplayStyle=" << style << "\n";
}

// Texts are dated from 1.7e9 and logs from 1.8e9, one second apart, so every log is newer than
// every text while `texts` stays below 100 million. The fixed seed gives the same random sequence
// on each run.
void writeHistory(const std::filesystem::path& home, int texts, int logs, std::size_t logBytes) {
    SQLiteHistoryDatabase db(home / "data" / "tandle" / "history.sqlite3");
    (void)db.open();
    const auto words = vocabulary();
    std::mt19937 random(11);
    std::vector<ClipboardItem> items;
    for (int i = 0; i < texts; ++i) {
        ClipboardItem item;
        item.id = Uuid::generate();
        item.text = itemText(i, words, random);
        item.createdAt = Date{1.7e9 + i};
        item.sourceBundleID = "org.gnome.TextEditor";
        item.sourceAppName = "Text Editor";
        items.push_back(std::move(item));
    }
    db.insertBatch(items);
    for (int i = 0; i < logs; ++i) {
        ClipboardItem log;
        log.id = Uuid::generate();
        // The number at the end keeps the logs from being identical texts.
        log.text = logText(logBytes) + std::to_string(i);
        log.createdAt = Date{1.8e9 + i};
        log.sourceBundleID = "org.gnome.Terminal";
        log.sourceAppName = "Terminal";
        db.insert(log);
    }
    buildIndex(db);
    db.close();
}

std::size_t imageFiles(const std::filesystem::path& home) {
    std::error_code error;
    std::size_t count = 0;
    // A missing folder sets `error` and leaves `it` at the end, so the count is 0; an error midway
    // ends the loop with what was counted so far.
    for (std::filesystem::directory_iterator it(home / "data" / "tandle" / "images", error), end;
         !error && it != end; it.increment(error))
        ++count;
    return count;
}

void pinToOneCpu(pid_t pid) {
    const char* chosen = std::getenv("TANDLE_FREEZE_CPU");
    if (chosen && std::strcmp(chosen, "none") == 0)
        return;
    // CPUs are numbered from 0, so with 8 online the default is CPU 7.
    const int cpu =
        chosen ? std::atoi(chosen) : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)) - 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    // Linux keeps affinity per thread, so setting it on `pid` alone would move only the main
    // thread; each entry of the task folder is named after a thread's id.
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
}

std::optional<Window> launchAndShow(benchmark::State& state, SummonSession& session) {
    if (!session.launchUntilReady()) {
        state.SkipWithError("the program did not get ready");
        return std::nullopt;
    }
    // Pinned only once ready, so the threads started by then are covered and later ones inherit
    // the mask.
    pinToOneCpu(session.pid());
    session.idle(2000);
    if (!session.pressUntilShown() || !session.shownFrame()) {
        state.SkipWithError("the panel did not show");
        return std::nullopt;
    }
    session.idle(2000);
    return session.shownFrame()->window;
}

void Toggler::operator()() {
    const std::int64_t now = monotonicNanoseconds();
    if (now < next_)
        return;
    // Counted from this press, so a late call delays the next toggle instead of causing a burst;
    // `next_` starts at 0, so the first call presses at once.
    next_ = now + 500'000'000;
    session_.pressKey(XK_b, SummonSession::control);
    ++presses_;
}

void Toggler::finish() {
    // Assumes the panel was shown before the first press: after 3 presses it is hidden, and a
    // fourth brings it back.
    if (presses_ % 2 == 1)
        session_.pressKey(XK_b, SummonSession::control);
    presses_ = 0;
    session_.idle(300);
}

bool copyWithXclip(const std::string& type, const std::filesystem::path& file) {
    const std::string command =
        "xclip -selection clipboard -t " + type + " -i '" + file.string() + "'";
    return std::system(command.c_str()) == 0;
}

void report(benchmark::State& state, const std::string& name, double ms,
            const MainThreadProbe& probe) {
    // A negative time means no answer came; the maximum below then leaves the counter as it was.
    if (ms < 0)
        state.SkipWithError(("no answer in " + name).c_str());
    state.counters[name + "_ms"] = std::max(state.counters[name + "_ms"].value, ms);
    state.counters[name + "_cpu_ms"] =
        std::max(state.counters[name + "_cpu_ms"].value, probe.longestCpuMs());
}

SmallDisk::SmallDisk(const std::filesystem::path& at, int megabytes) : at_(at) {
    std::filesystem::create_directories(at);
    const std::string options = "size=" + std::to_string(megabytes) + "m";
    mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree even while a process still has files open on it.
    if (mounted_)
        umount2(at_.c_str(), MNT_DETACH);
}

void SmallDisk::fill() {
    std::FILE* filler = std::fopen((at_ / "filler").c_str(), "wb");
    const std::string block(64 * 1024, 'f');
    // A short write is the sign that the disk is full. Call this only when mounted() is true, or
    // the filler goes to the file system that holds the folder.
    while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    if (filler)
        std::fclose(filler);
}

void SmallDisk::free() {
    std::filesystem::remove(at_ / "filler");
}

std::filesystem::path noiseImage(const std::filesystem::path& folder, int index, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    // Seeding with `index` makes each image differ from the others yet come out the same on every
    // run.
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

} // namespace tandle::bench
