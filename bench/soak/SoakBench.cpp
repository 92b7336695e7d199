// A day of use in one run of the real program on a private X server: copies of texts, 4K
// images and file lists by another application, at least 0.7 s apart, and summons with
// searches, previews, stars, deletes and pastes, through the popover, the compact list, the
// spotlight panel and the side dock. The presentations take turns of six rounds (each of the
// six uses once), cycling through all four and starting each cycle one presentation later, so
// that each sees the same sizes of history and the same mix. Then the program is left alone
// until its idle trim. Reports the memory over time (samples on stderr, as
// "soak-rss <minute> <presentation> <rss MiB> <anonymous MiB>", the second the part of rss
// that is not library pages), the rss right after the first show and after the idle trim,
// CPU-seconds per minute and per round of each presentation (each round's CPU counts for the
// presentation that ran it; the switches between presentations count for none, and are
// reported on their own), and the copies recorded of those made. A copy not recorded in time
// is watched up to a minute more and reported on stderr as
// "soak-late copy <n> recorded after <s> s" or "soak-lost copy <n>".
//
// TANDLE_SOAK_MINUTES sets the minutes of use (32 when unset; shorter runs only to try the
// drive). TANDLE_SUMMON_PROGRAM runs another build of the program. Run by hand on a Release
// build; never part of ctest.
#include "SoakCopies.h"

#include "../summon/ProcessCpu.h"
#include "../summon/SummonSession.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace tandle;
using bench::SoakCopies;
using bench::SummonSession;

namespace {

using Clock = std::chrono::steady_clock;

double minutesOfUse() {
    const char* configured = std::getenv("TANDLE_SOAK_MINUTES");
    const double minutes = configured ? std::atof(configured) : 32;
    return minutes > 0 ? minutes : 32;
}

// Whether the process runs: it exists and has not ended (a child that ended stays a zombie
// until it is waited for).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return false;
    return line.substr(line.rfind(')') + 2, 1) != "Z";
}

double mib(std::int64_t kib) {
    return static_cast<double>(kib) / 1024;
}

enum class Style { popover, compact, spotlight, dock };

struct Presentation {
    Style style;
    const char* stored; // the "displayStyle" value
    const char* name;
};

constexpr Presentation presentations[] = {{Style::popover, "popover", "popover"},
                                          {Style::compact, "compact", "compact"},
                                          {Style::spotlight, "spotlight", "spotlight"},
                                          {Style::dock, "sidePanel", "dock"}};

// Sets "displayStyle" in the [General] group of the settings file, replacing the file at once
// so that the program never reads half of it.
void storeDisplayStyle(const std::filesystem::path& file, const char* style) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("displayStyle=", 0) != 0)
            lines.push_back(line);
    auto general = std::find(lines.begin(), lines.end(), "[General]");
    if (general == lines.end())
        general = lines.insert(lines.begin(), "[General]");
    lines.insert(general + 1, std::string("displayStyle=") + style);
    const auto fresh = file.string() + ".soak";
    {
        std::ofstream out(fresh);
        for (const auto& line : lines)
            out << line << '\n';
    }
    std::filesystem::rename(fresh, file);
}

// The soak's user: drives the program through its panels and counts what it did.
class SoakUser {
public:
    SoakUser(SummonSession& session, const std::filesystem::path& home)
        : session_(session), copies_(home / "work", home / "data" / "tandle" / "history.sqlite3"),
          settings_(home / "config" / "tandle" / "tandle.conf") {}

    int made = 0;
    int recorded = 0;
    int summons = 0;
    int missedShows = 0;
    int stuckHides = 0;

    // Makes the presentation the one the hot key shows: the settings file changes, and a
    // setting chosen in the settings window makes the program read the file again.
    bool switchTo(const Presentation& presentation) {
        storeDisplayStyle(settings_, presentation.stored);
        if (!session_.pressUntilShown())
            return false;
        session_.idle(300);
        session_.drainEvents();
        session_.pressKey(XK_comma, SummonSession::control);
        const auto settings = session_.nextMapped(5000);
        if (!settings)
            return false;
        session_.idle(500);
        session_.pressKey(XK_2, SummonSession::control);
        session_.idle(500);
        session_.drainEvents();
        session_.closeWindow(settings->window);
        session_.nextUnmapped(3000);
        session_.idle(500);
        current_ = presentation.style;
        return true;
    }

    // One round: two copies, then one summon with one of six uses.
    void round(int n) {
        copyAndAwait(n * 2);
        copyAndAwait(n * 2 + 1);
        session_.movePointer(parkX, parkY);
        session_.idle(200);
        ++summons;
        const auto shown = session_.pressUntilShown();
        const auto frame = session_.shownFrame();
        if (!shown || !frame) {
            ++missedShows;
            std::fprintf(stderr, "soak-missed-show round %d %s: %s\n", n, nameOf(current_),
                         shown ? "no frame" : session_.missReason());
            session_.idle(1000);
            return;
        }
        if (frame->width != lastFrame_.width || frame->height != lastFrame_.height) {
            // Which panel shows, once per change: a switch that did not take shows here.
            std::fprintf(stderr, "soak-panel %s %dx%d+%d+%d\n", nameOf(current_), frame->width,
                         frame->height, frame->x, frame->y);
            lastFrame_ = *frame;
        }
        session_.idle(400);
        switch (n % 6) {
        case 0: // search, pick, paste
            search(n);
            press(XK_Down);
            pasteAndAwait();
            break;
        case 1: // browse with the pointer, preview, close
            press(XK_Down);
            press(XK_Down);
            hoverAcross(*frame);
            session_.pressKey(XK_space, SummonSession::alt);
            session_.idle(1200);
            session_.pressKey(XK_space, SummonSession::alt);
            session_.idle(300);
            hide();
            break;
        case 2: // star
            press(XK_Down);
            star(*frame);
            hide();
            break;
        case 3: // search, clear it, pick further down, paste
            search(n);
            clearQuery();
            press(XK_Down);
            press(XK_Down);
            press(XK_Down);
            pasteAndAwait();
            break;
        case 4: // delete
            press(XK_Down);
            press(XK_Down);
            remove(*frame);
            hide();
            break;
        default: // scroll down the list (older pages come in) and back
            for (int i = 0; i < 12; ++i)
                press(XK_Down, 60);
            for (int i = 0; i < 4; ++i)
                press(XK_Up, 60);
            hide();
            break;
        }
        session_.idle(1200);
    }

private:
    static constexpr int parkX = 480;
    static constexpr int parkY = 300;

    SoakCopies::Kind kindOf(int copy) const {
        if (copy % 4 == 3)
            return SoakCopies::Kind::image;
        if (copy % 5 == 4)
            return SoakCopies::Kind::files;
        return SoakCopies::Kind::text;
    }

    // One copy, then a wait until the history holds it (or a while has passed), and never
    // less than 0.7 s before the next copy.
    void copyAndAwait(int copy) {
        const auto started = Clock::now();
        const SoakCopies::Kind kind = kindOf(copy);
        if (!copies_.copy(kind, copy))
            return;
        ++made;
        const auto deadline =
            started + std::chrono::seconds(kind == SoakCopies::Kind::image ? 10 : 5);
        while (!copies_.latestRecorded()) {
            if (Clock::now() > deadline) {
                std::fprintf(stderr, "soak-missed copy %d (%s)\n", copy,
                             kind == SoakCopies::Kind::text    ? "text"
                             : kind == SoakCopies::Kind::image ? "image"
                                                               : "files");
                // Late or lost: watch a while longer, so that the two are told apart.
                const auto giveUp = started + std::chrono::seconds(60);
                while (!copies_.latestRecorded() && Clock::now() < giveUp)
                    session_.idle(100);
                if (copies_.latestRecorded())
                    std::fprintf(stderr, "soak-late copy %d recorded after %.1f s\n", copy,
                                 std::chrono::duration<double>(Clock::now() - started).count());
                else
                    std::fprintf(stderr, "soak-lost copy %d\n", copy);
                return;
            }
            session_.idle(50);
        }
        ++recorded;
        const auto least = started + std::chrono::milliseconds(700);
        if (const auto now = Clock::now(); now < least)
            session_.idle(
                int(std::chrono::duration_cast<std::chrono::milliseconds>(least - now).count()) +
                1);
    }

    void press(KeySym key, int thenMs = 150) {
        session_.pressKey(key);
        session_.idle(thenMs);
    }

    // Empties the search field. The popover, the spotlight and the dock keep their query from
    // the last showing, as a user who searches again finds it; Escape would hide the popover.
    // The compact list starts each showing empty and takes Escape to clear what was typed.
    void clearQuery() {
        if (current_ == Style::compact) {
            press(XK_Escape);
            return;
        }
        press(XK_End, 50);
        session_.pressKey(XK_Home, SummonSession::shift);
        session_.idle(50);
        press(XK_BackSpace);
    }

    void search(int n) {
        if (current_ != Style::compact)
            clearQuery();
        const auto& words = SoakCopies::words();
        session_.typeText(words[std::size_t(n / 6) % words.size()].substr(0, 3 + n % 3));
        session_.idle(600);
    }

    void hoverAcross(const SummonSession::Frame& frame) {
        for (int i = 1; i <= 8; ++i) {
            session_.movePointer(frame.x + frame.width / 3, frame.y + frame.height * i / 10);
            session_.idle(80);
        }
    }

    // Right-click on a row in the list, then the menu entry `steps` down (negative: up).
    void rowMenu(const SummonSession::Frame& frame, int steps) {
        const bool spotlight = current_ == Style::spotlight;
        const int x = spotlight ? frame.x + 170 : frame.x + frame.width / 2;
        const int y = frame.y + frame.height * (spotlight ? 35 : 45) / 100;
        session_.drainEvents();
        session_.click(x, y, 3);
        if (!session_.nextMapped(1500))
            return; // between two rows: no menu
        session_.idle(200);
        for (int i = 0; i < std::abs(steps); ++i)
            press(steps > 0 ? XK_Down : XK_Up, 80);
        press(XK_Return, 400);
    }

    void star(const SummonSession::Frame& frame) {
        switch (current_) {
        case Style::popover:
        case Style::compact:
            session_.pressKey(XK_p, SummonSession::control);
            session_.idle(400);
            break;
        case Style::spotlight:
            rowMenu(frame, 3); // Copy, Quick Look, then the favourite
            break;
        case Style::dock:
            rowMenu(frame, 2); // Quick Look, then the favourite
            break;
        }
    }

    void remove(const SummonSession::Frame& frame) {
        if (current_ == Style::dock) {
            rowMenu(frame, -1); // the last entry
            return;
        }
        session_.pressKey(XK_BackSpace, SummonSession::control);
        session_.idle(400);
    }

    void pasteAndAwait() {
        session_.drainEvents();
        session_.pressKey(XK_Return);
        if (!session_.nextUnmapped(3000))
            std::fprintf(stderr, "soak-paste-stayed %s: the panel stayed up after Return\n",
                         nameOf(current_));
    }

    void hide() {
        session_.movePointer(parkX, parkY);
        // A panel that stays up costs the round its ten-second wait: said, as it weighs on the
        // CPU figures per round.
        if (!session_.pressUntilHidden()) {
            ++stuckHides;
            std::fprintf(stderr, "soak-stuck %s stayed up after the hot key\n", nameOf(current_));
        }
    }

    static const char* nameOf(Style style) {
        for (const auto& presentation : presentations)
            if (presentation.style == style)
                return presentation.name;
        return "";
    }

    SummonSession& session_;
    SummonSession::Frame lastFrame_;
    SoakCopies copies_;
    std::filesystem::path settings_;
    Style current_ = Style::popover;
};

void soak(benchmark::State& state) {
    test::XvfbServer xvfb;
    if (!xvfb.running()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const double minutes = minutesOfUse();
    for (auto _ : state) {
        test::TempDir dir;
        const auto& home = dir.path();
        std::filesystem::create_directories(home / "config" / "tandle");
        std::ofstream(home / "config" / "tandle" / "tandle.conf")
            << "[General]\nhasCompletedOnboarding=true\ndisplayStyle=popover\n";
        SummonSession session(home);
        if (!session.launchUntilReady()) {
            state.SkipWithError("the program did not start");
            return;
        }
        std::fprintf(stderr, "soak-pid %d\n", int(session.pid()));
        // The system's memory pressure (other programs on the machine) empties the caches too,
        // and what they held is made again: counted, as it weighs on the CPU figures.
        int pressureTrims = 0;
        session.onLine = [&pressureTrims](const std::string& line) {
            if (line.find("Trimming memory caches: OS") != std::string::npos)
                ++pressureTrims;
        };
        const auto started = Clock::now();
        const auto minuteNow = [&started] {
            return std::chrono::duration<double>(Clock::now() - started).count() / 60;
        };
        session.idle(3000);
        session.movePointer(480, 300);
        if (!session.pressUntilShown()) {
            state.SkipWithError("the panel did not show");
            return;
        }
        session.idle(1000);
        const bench::ProcessMemory shownMemory = session.memory();
        const std::int64_t firstShow = shownMemory.rss;
        session.pressUntilHidden();
        session.idle(500);

        double endedAt = 0;
        auto endedClock = Clock::time_point::max();
        // Whether the program still runs; the minute it ended is kept.
        const auto alive = [&session, &endedAt, &endedClock, &minuteNow] {
            if (endedAt == 0 && !running(session.pid())) {
                endedAt = minuteNow();
                endedClock = Clock::now();
            }
            return endedAt == 0;
        };
        SoakUser user(session, home);
        std::int64_t peak = firstShow;
        std::ostringstream samples;
        const auto sample = [&](const char* phase) {
            const bench::ProcessMemory memory = session.memory();
            const std::int64_t rss = memory.rss;
            peak = std::max(peak, rss);
            char line[128];
            std::snprintf(line, sizeof line, "soak-rss %.2f %s %.1f %.1f\n", minuteNow(), phase,
                          mib(rss), mib(memory.anonymous));
            std::fputs(line, stderr);
            samples << line;
            return rss;
        };
        sample("first-show");
        // What each presentation's turns added up to.
        struct Tally {
            double cpu = 0;
            double minutes = 0;
            int rounds = 0;
            int trims = 0;
            std::int64_t lastRss = 0;
        };
        Tally tallies[std::size(presentations)];
        double switchCpu = 0;
        int switches = 0;
        int round = 0;
        const auto useEnd = started + std::chrono::milliseconds(std::int64_t(minutes * 60'000));
        auto nextSample = Clock::now();
        std::size_t showing = 0; // the program starts with the popover
        for (int turn = 0; Clock::now() < useEnd && alive(); ++turn) {
            const std::size_t cycle = std::size_t(turn) / std::size(presentations);
            const std::size_t which = (cycle + std::size_t(turn)) % std::size(presentations);
            const Presentation& presentation = presentations[which];
            if (which != showing) {
                const double before = bench::processTreeCpuSeconds(session.pid());
                if (!user.switchTo(presentation)) {
                    static std::string failure;
                    failure = std::string("could not switch to ") + presentation.name;
                    state.SkipWithError(failure.c_str());
                    return;
                }
                switchCpu += bench::processTreeCpuSeconds(session.pid()) - before;
                ++switches;
                showing = which;
            }
            Tally& tally = tallies[which];
            const auto turnStart = Clock::now();
            const double cpuBefore = bench::processTreeCpuSeconds(session.pid());
            const int trimsBefore = pressureTrims;
            // For a profiler that follows the turns.
            std::fprintf(stderr, "soak-turn-start %d %s\n", turn, presentation.name);
            // A whole turn, even past the end of the run: every turn has the same mix.
            for (int i = 0; i < 6 && alive(); ++i) {
                if (Clock::now() >= nextSample) {
                    sample(presentation.name);
                    nextSample += std::chrono::seconds(30);
                }
                user.round(round++);
                ++tally.rounds;
            }
            // A program that ended is counted until its end (an unwaited child keeps its times).
            const double cpu = bench::processTreeCpuSeconds(session.pid()) - cpuBefore;
            tally.cpu += cpu;
            tally.minutes +=
                std::chrono::duration<double>(std::min(Clock::now(), endedClock) - turnStart)
                    .count() /
                60;
            tally.trims += pressureTrims - trimsBefore;
            std::fprintf(stderr, "soak-turn %d %s %.3f s per round\n", turn, presentation.name,
                         cpu / 6);
            if (alive()) {
                tally.lastRss = session.memory().rss;
                peak = std::max(peak, tally.lastRss);
            }
        }
        for (std::size_t i = 0; i < std::size(presentations); ++i) {
            const char* name = presentations[i].name;
            const Tally& tally = tallies[i];
            const double perMinute = tally.cpu / std::max(tally.minutes, 1e-9);
            const double perRound = tally.cpu / std::max(tally.rounds, 1);
            // The same uses in the same proportions for every presentation: per round, the
            // figures do not depend on how fast the rounds went.
            std::fprintf(stderr,
                         "soak-cpu %s %.2f s/min over %.2f min, %.3f s per round of %d, %d "
                         "pressure trims\n",
                         name, perMinute, tally.minutes, perRound, tally.rounds, tally.trims);
            state.counters[std::string("cpu_s_per_round_") + name] = perRound;
            state.counters[std::string("cpu_s_per_min_") + name] = perMinute;
            if (tally.lastRss > 0)
                state.counters[std::string("rss_end_") + name + "_MiB"] = mib(tally.lastRss);
        }
        std::fprintf(stderr, "soak-cpu switches %.3f s each, %d switches\n",
                     switchCpu / std::max(switches, 1), switches);
        state.counters["cpu_s_per_switch"] = switchCpu / std::max(switches, 1);
        state.counters["switches"] = switches;
        state.counters["minutes_of_use"] = minutes;
        state.counters["rss_first_show_MiB"] = mib(firstShow);
        state.counters["anon_first_show_MiB"] = mib(shownMemory.anonymous);
        state.counters["copies_made"] = user.made;
        state.counters["copies_recorded"] = user.recorded;
        state.counters["summons"] = user.summons;
        state.counters["summons_not_shown"] = user.missedShows;
        state.counters["panels_stuck_up"] = user.stuckHides;
        state.counters["pressure_trims"] = pressureTrims;
        if (!alive()) {
            // What it did until then is reported; the memory of the end is not.
            std::fprintf(stderr, "soak: the program ended at minute %.2f\n", endedAt);
            state.counters["program_ended_at_minute"] = endedAt;
            state.counters["rss_peak_MiB"] = mib(peak);
            state.SetIterationTime(minuteNow() * 60);
            continue; // the only iteration: it ends the run
        }
        // The idle trim counts from the last time the panels were put away: a panel the last
        // round left up is put away now.
        if (const auto frame = session.shownFrame(); frame && session.isMapped(frame->window))
            session.pressUntilHidden();
        const std::int64_t beforeTrim = sample("before-trim");
        // The idle trim comes three minutes after the panels were last put away.
        const bool trimmed =
            session.idleUntilLine("Trimming memory caches: 3-minute UI idle timeout", 240'000);
        session.idle(5000);
        const std::int64_t afterTrim = sample("after-trim");
        const bench::ProcessMemory trimmedMemory = session.memory();
        state.SetIterationTime(minuteNow() * 60);

        state.counters["rss_peak_MiB"] = mib(peak);
        state.counters["rss_before_trim_MiB"] = mib(beforeTrim);
        state.counters["rss_after_trim_MiB"] = mib(afterTrim);
        state.counters["rss_kept_after_trim_MiB"] = mib(afterTrim - firstShow);
        state.counters["anon_after_trim_MiB"] = mib(trimmedMemory.anonymous);
        state.counters["idle_trim_seen"] = trimmed ? 1 : 0;
        std::fprintf(stderr,
                     "soak memory over time (minute, presentation, rss MiB, anonymous MiB):\n%s",
                     samples.str().c_str());
    }
}

} // namespace

BENCHMARK(soak)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
