// What a heavy copy leaves behind in the real program on a private X server, measured as a user
// meets it:
//  - HeldImagesWritten: the images folder refuses files (as a full disk does) while 14 images
//    of about 4 MB are copied, so the program holds them; then the folder takes files again and
//    the program writes them at its next retry. The popover is shown and hidden again and again
//    meanwhile: the longest time from the hot key to its first paint, before the images were
//    copied and while the held ones were written.
//  - SmallCopyAfterLargeText: the time from a small copy to its row in the history file, alone
//    and 10 s after a copy of 50 MB of text.
//  - SmallCopiesBesideALargeRow: the same for copies made 1 s apart once a 50 MB row is in the
//    history and the program is idle, in the program that copied it and after a restart; and,
//    for comparison, what one look into the file costs that reads every row's text (a query
//    of `text = ?` without the kind, which the texts' index cannot serve): a watcher polling
//    with it sees each copy land that much later.
// TANDLE_SUMMON_PROGRAM runs another build of the program. Run by hand on a Release build;
// never part of ctest.
#include "SoakCopies.h"

#include "../summon/SummonSession.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Milliseconds from the hot key to the popover's first paint; negative when it did not show.
// The program's log lines go on to stderr; its trace lines are the session's.
void echoLog(SummonSession& session, std::function<void(const std::string&)> also = {}) {
    session.onLine = [also = std::move(also)](const std::string& line) {
        if (line.rfind('[', 0) == 0)
            std::fprintf(stderr, "program: %s\n", line.c_str());
        if (also)
            also(line);
    };
}

double showOnce(SummonSession& session) {
    const auto shown = session.pressUntilShown();
    if (!shown)
        return -1;
    session.idle(150);
    session.pressUntilHidden();
    session.idle(100);
    return double(shown->painted) / 1e6;
}

void heldImagesWritten(benchmark::State& state) {
    server();
    for (auto _ : state) {
        test::TempDir work;
        const auto home = work / "home";
        writeSettings(home);
        const auto data = home / "data" / "tandle";
        std::filesystem::create_directories(data);
        // A file where the images folder belongs: every image file is refused.
        std::ofstream(data / "images") << "not a folder";
        SummonSession session(home);
        if (!session.launchUntilReady()) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        echoLog(session);
        session.idle(3000);
        double before = 0;
        for (int i = 0; i < 10; ++i)
            before = std::max(before, showOnce(session));
        SoakCopies copies(work / "copies", data / "history.sqlite3");
        for (int n = 0; n < 14; ++n) {
            if (!copies.copy(SoakCopies::Kind::image, n) ||
                !session.idleUntilLine("the image is kept until it can be", 20000)) {
                state.SkipWithError("an image was not held");
                return;
            }
            session.idle(300);
        }
        session.idle(1000);
        std::filesystem::remove(data / "images");
        std::filesystem::create_directories(data / "images");
        // The retry comes within its interval of 10 s; the shows go on until the images are
        // saved, and a little past.
        bool saved = false;
        echoLog(session, [&saved](const std::string& line) {
            if (line.find("kept images were saved") != std::string::npos)
                saved = true;
        });
        double during = 0;
        int shows = 0;
        const auto start = Clock::now();
        int after = 0;
        while (msSince(start) < 20000 && after < 3) {
            const double ms = showOnce(session);
            if (ms < 0) {
                state.SkipWithError("the popover did not show");
                return;
            }
            during = std::max(during, ms);
            ++shows;
            if (saved)
                ++after;
        }
        echoLog(session);
        if (!saved) {
            state.SkipWithError("the held images were not saved");
            return;
        }
        state.counters["show_before_ms"] = before;
        state.counters["show_while_written_ms"] = during;
        state.counters["shows"] = shows;
        session.stop();
    }
}

// Writes a text of about 50 MB, different in every run, to `file`.
void writeLargeText(const std::filesystem::path& file) {
    std::ofstream out(file);
    out << "A large text copied " << std::chrono::system_clock::now().time_since_epoch().count()
        << " for the aftermath bench\n";
    for (std::size_t line = 0; out.tellp() < std::streamoff(50'000'000); ++line)
        out << "2026-12-14 12:00:" << line % 60 << " worker " << line
            << " finished a task in 12 ms\n";
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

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

void smallCopyAfterLargeText(benchmark::State& state) {
    server();
    for (auto _ : state) {
        test::TempDir work;
        const auto home = work / "home";
        writeSettings(home);
        const auto history = home / "data" / "tandle" / "history.sqlite3";
        const auto large = work / "large.txt";
        writeLargeText(large);
        SummonSession session(home);
        if (!session.launchUntilReady()) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        echoLog(session);
        session.idle(3000);
        SoakCopies copies(work / "copies", history);
        double alone = 0;
        for (int i = 0; i < 5; ++i) {
            alone =
                std::max(alone, storeTime(copies, "a small copy " + std::to_string(i), session));
            session.idle(1000);
        }
        if (!copies.copyTextFile(large)) {
            state.SkipWithError("the large text could not be copied");
            return;
        }
        const auto copied = Clock::now();
        const std::string largeMarker = copies.marker();
        // Counted from the large copy itself, or from its row in the history.
        const bool fromCopy = state.range(0) == 0;
        double largeMs = -1;
        if (fromCopy) {
            session.idle(10000);
        } else {
            while (!copies.latestRecorded() && msSince(copied) < 60000)
                session.idle(20);
            largeMs = copies.latestRecorded() ? msSince(copied) : -1;
            session.idle(10000);
        }
        std::fprintf(
            stderr, "small copy after the large one at %.6f (wall clock)\n",
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        const double after = storeTime(copies, "a small copy after the large one", session);
        if (fromCopy)
            largeMs = copies.textRecorded(largeMarker, true) ? msSince(copied) : -1;
        if (largeMs < 0) {
            state.SkipWithError("the large text was not stored");
            return;
        }
        session.idle(2000);
        double later = 0;
        for (int i = 0; i < 3; ++i) {
            later =
                std::max(later, storeTime(copies, "a later copy " + std::to_string(i), session));
            session.idle(1000);
        }
        if (alone < 0 || after < 0 || later < 0) {
            state.SkipWithError("a small copy was not stored");
            return;
        }
        state.counters["small_alone_ms"] = alone;
        state.counters["large_ms"] = largeMs;
        state.counters["small_10s_after_large_ms"] = after;
        state.counters["small_later_ms"] = later;
        session.stop();
    }
}

// Milliseconds a query takes that reads every row's text, on a connection of its own.
double everyTextReadMs(const std::filesystem::path& history) {
    sqlite3* db = nullptr;
    double ms = -1;
    if (sqlite3_open_v2(("file:" + history.string() + "?mode=ro").c_str(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        const auto start = Clock::now();
        if (sqlite3_exec(db, "SELECT count(*) FROM items WHERE text = 'no such text';", nullptr,
                         nullptr, nullptr) == SQLITE_OK)
            ms = msSince(start);
    }
    sqlite3_close(db);
    return ms;
}

void smallCopiesBesideALargeRow(benchmark::State& state) {
    server();
    for (auto _ : state) {
        test::TempDir work;
        const auto home = work / "home";
        writeSettings(home);
        const auto history = home / "data" / "tandle" / "history.sqlite3";
        const auto large = work / "large.txt";
        writeLargeText(large);
        auto session = std::make_unique<SummonSession>(home);
        if (!session->launchUntilReady()) {
            state.SkipWithError("the program did not get ready");
            return;
        }
        echoLog(*session);
        session->idle(3000);
        SoakCopies copies(work / "copies", history);
        const auto eightCopies = [&](const std::string& name) {
            std::vector<double> times;
            for (int i = 0; i < 8; ++i) {
                times.push_back(storeTime(copies, name + " " + std::to_string(i), *session));
                session->idle(1000);
            }
            return times;
        };
        const auto fresh = eightCopies("a copy in a fresh history");
        if (!copies.copyTextFile(large)) {
            state.SkipWithError("the large text could not be copied");
            return;
        }
        const auto copied = Clock::now();
        while (!copies.latestRecorded() && msSince(copied) < 60000)
            session->idle(20);
        if (!copies.latestRecorded()) {
            state.SkipWithError("the large text was not stored");
            return;
        }
        // The writer's work after it (the search index's pieces) is over well before this.
        session->idle(30000);
        if (state.range(0) == 1) {
            session->stop();
            session = std::make_unique<SummonSession>(home);
            if (!session->launchUntilReady()) {
                state.SkipWithError("the program did not get ready again");
                return;
            }
            echoLog(*session);
            session->idle(5000);
        }
        const auto beside = eightCopies("a copy beside the large row");
        if (*std::min_element(fresh.begin(), fresh.end()) < 0 ||
            *std::min_element(beside.begin(), beside.end()) < 0) {
            state.SkipWithError("a small copy was not stored");
            return;
        }
        state.counters["fresh_p95_ms"] = percentile(fresh, 0.95);
        state.counters["beside_p50_ms"] = percentile(beside, 0.5);
        state.counters["beside_p95_ms"] = percentile(beside, 0.95);
        state.counters["beside_max_ms"] = percentile(beside, 1);
        state.counters["query_reading_every_text_ms"] = everyTextReadMs(history);
        session->stop();
    }
}

} // namespace

BENCHMARK(heldImagesWritten)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(smallCopyAfterLargeText)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("from_stored")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(smallCopiesBesideALargeRow)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("restarted")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
