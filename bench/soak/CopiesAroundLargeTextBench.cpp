// Copies made around a 50 MB text copy, in the real program on a private X server, as a user
// meets them:
//  - SmallCopyAfterOwnerKilled: xclip offering 50 MB of text is killed while the program reads
//    it; a small copy 1.5 s later, and the time from it to its row in the history file.
//  - QuickCopiesAfterLargeText: right after the program has read a 50 MB copy (its owner says it
//    sent the last piece), ten small copies, the first 0.02 s later and then 0.12 to 0.15 s
//    apart, each by a new owner that keeps the clipboard until the next one takes it: how many
//    of them get their rows. Alone, and beside eight busy loops (busy:1).
// TANDLE_SUMMON_PROGRAM runs another build of the program. Run by hand on a Release build;
// never part of ctest.
#include "SoakCopies.h"

#include "../summon/SummonSession.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tandle;
using bench::SoakCopies;
using bench::SummonSession;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

test::XvfbServer& server() {
    static test::XvfbServer xvfb;
    return xvfb;
}

void writeSettings(const std::filesystem::path& home) {
    std::filesystem::create_directories(home / "config" / "tandle");
    std::ofstream(home / "config" / "tandle" / "tandle.conf")
        << "[General]\nhasCompletedOnboarding=true\ndisplayStyle=popover\n";
}

// About 50 MB of log lines, told apart from the other rounds' by its first line.
void writeLargeText(const std::filesystem::path& file, int round) {
    std::ofstream out(file, std::ios::trunc);
    out << "Large text of round " << round << " at "
        << std::chrono::system_clock::now().time_since_epoch().count() << "\n";
    for (std::size_t line = 0; out.tellp() < std::streamoff(50'000'000); ++line)
        out << "2026-12-14 12:00:" << line % 60 << " worker " << line
            << " finished a task in 12 ms\n";
}

// A child process with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string said;

    bool start(std::vector<std::string> arguments) {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        out = fds[0];
        return pid > 0;
    }
    // Waits up to `timeoutMs` for a line holding `text`, letting the program's output be read.
    bool waitForLine(const std::string& text, int timeoutMs, SummonSession& session) {
        const auto start = Clock::now();
        while (said.find(text) == std::string::npos) {
            if (msSince(start) > timeoutMs)
                return false;
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 2) > 0) {
                char chunk[256];
                const ssize_t n = read(out, chunk, sizeof chunk);
                if (n <= 0)
                    return false;
                said.append(chunk, std::size_t(n));
            } else {
                session.idle(1);
            }
        }
        return true;
    }
    // Bytes the process has written so far (its X requests among them).
    long long written() const {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        std::string key;
        long long value = 0;
        while (io >> key >> value)
            if (key == "wchar:")
                return value;
        return -1;
    }
    void end() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
        pid = -1;
        out = -1;
    }
    ~Child() { end(); }
};

// Eight loops that keep every core of a small machine busy.
struct BusyLoops {
    std::vector<pid_t> loops;
    explicit BusyLoops(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            loops.push_back(pid);
        }
    }
    ~BusyLoops() {
        for (const pid_t pid : loops) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct Program {
    test::TempDir work;
    std::filesystem::path history;
    std::optional<SummonSession> session;
    bool start() {
        const auto home = work / "home";
        writeSettings(home);
        history = home / "data" / "tandle" / "history.sqlite3";
        session.emplace(home);
        if (!session->launchUntilReady())
            return false;
        session->onLine = [](const std::string& line) {
            if (line.rfind('[', 0) == 0)
                std::fprintf(stderr, "program: %s\n", line.c_str());
        };
        session->idle(3000);
        return true;
    }
};

// Milliseconds from the copy of `text` until its row is in the history file; negative when
// it did not come within 20 s.
double storeTime(SoakCopies& copies, const std::string& text, SummonSession& session) {
    if (!copies.copyText(text))
        return -1;
    const auto copied = Clock::now();
    while (msSince(copied) < 20000) {
        if (copies.latestRecorded())
            return msSince(copied);
        session.idle(2);
    }
    return -1;
}

void smallCopyAfterOwnerKilled(benchmark::State& state) {
    server();
    for (auto _ : state) {
        Program program;
        if (!program.start()) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        SummonSession& session = *program.session;
        SoakCopies copies(program.work / "copies", program.history);
        const auto large = program.work / "large.txt";
        std::vector<double> times;
        int killedMidway = 0;
        const int rounds = int(state.range(0));
        for (int round = 0; round < rounds; ++round) {
            writeLargeText(large, round);
            Child xclip;
            if (!xclip.start(
                    {"xclip", "-quiet", "-selection", "clipboard", "-i", large.string()})) {
                state.SkipWithError("xclip did not start");
                return;
            }
            // Killed once it has sent a tenth of the text to the program, well before the end.
            const long long before = xclip.written();
            const auto started = Clock::now();
            while (xclip.written() - before < 5'000'000 && msSince(started) < 20000)
                session.idle(1);
            const bool midway = xclip.written() - before >= 5'000'000;
            xclip.end();
            killedMidway += midway ? 1 : 0;
            session.idle(1500);
            const double ms = storeTime(
                copies, "a small copy after a killed owner " + std::to_string(round), session);
            if (ms < 0) {
                state.SkipWithError("the small copy was not stored");
                return;
            }
            times.push_back(ms);
            session.idle(1000);
        }
        std::sort(times.begin(), times.end());
        state.counters["rounds"] = rounds;
        state.counters["killed_midway"] = killedMidway;
        state.counters["min_ms"] = times.front();
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["max_ms"] = times.back();
        session.stop();
    }
}

void quickCopiesAfterLargeText(benchmark::State& state) {
    server();
    const bool busy = state.range(0) != 0;
    const int rounds = int(state.range(1));
    constexpr int quickCopies = 10;
    for (auto _ : state) {
        Program program;
        if (!program.start()) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        SummonSession& session = *program.session;
        std::optional<BusyLoops> loops;
        if (busy)
            loops.emplace(8);
        SoakCopies copies(program.work / "copies", program.history);
        const auto large = program.work / "large.txt";
        int made = 0, recorded = 0, firstLost = 0;
        std::vector<std::string> lostTexts;
        for (int round = 0; round < rounds; ++round) {
            writeLargeText(large, round);
            Child owner;
            if (!owner.start({TANDLE_CLIPBOARD_OWNER, "--report", "--chunk", "4194304",
                              "--offer-file", "UTF8_STRING", large.string()}) ||
                !owner.waitForLine("ready", 20000, session) ||
                !owner.waitForLine("sent UTF8_STRING", 60000, session)) {
                state.SkipWithError("the large copy was not read");
                return;
            }
            // The program has the whole text now; the copies follow at once.
            const auto sent = Clock::now();
            std::vector<std::string> texts;
            double at = 20;
            for (int i = 0; i < quickCopies; ++i) {
                const double wait = at - msSince(sent);
                if (wait > 0)
                    session.idle(int(wait));
                texts.push_back("quick copy " + std::to_string(round) + "." + std::to_string(i));
                if (!copies.copyText(texts.back())) {
                    state.SkipWithError("a quick copy could not be made");
                    return;
                }
                at += 120 + (i * 7) % 31;
            }
            const std::string settle = "settled after round " + std::to_string(round);
            if (storeTime(copies, settle, session) < 0) {
                state.SkipWithError("the settling copy was not stored");
                return;
            }
            for (std::size_t i = 0; i < texts.size(); ++i) {
                ++made;
                if (copies.textRecorded(texts[i], false)) {
                    ++recorded;
                } else {
                    lostTexts.push_back(texts[i]);
                    firstLost += i == 0 ? 1 : 0;
                }
            }
            owner.end();
            session.idle(500);
        }
        for (const auto& text : lostTexts)
            std::fprintf(stderr, "lost: %s\n", text.c_str());
        state.counters["copies"] = made;
        state.counters["recorded"] = recorded;
        state.counters["lost"] = made - recorded;
        state.counters["lost_at_20ms"] = firstLost;
        session.stop();
    }
}

} // namespace

BENCHMARK(smallCopyAfterOwnerKilled)
    ->Arg(6)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(quickCopiesAfterLargeText)
    ->Args({0, 6})
    ->Args({1, 6})
    ->ArgNames({"busy", "rounds"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
