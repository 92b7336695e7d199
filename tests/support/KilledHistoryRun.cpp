/*
 * Forks a child that keeps changing a history store, kills it with SIGKILL after a random delay,
 * and finds which of the child's states the file on disk holds. Two pipes join the processes: the
 * child reports changes made and written as text lines, and the parent answers each "R" with a 'g'
 * that allows the next change. The reported digests are matched against that of the file read
 * back; when none fits, the states saved in states.txt serve to describe the nearest one. A
 * smaller helper runs a given body in a child that then kills itself.
 */
#include "tests/support/KilledHistoryRun.h"

#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/Log.h"
#include "tests/support/HistoryModel.h"
#include "tests/support/SlowWriteVfs.h"
#include "tests/support/ThreadedExecutor.h"
#include "tests/support/UserChanges.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

namespace tandle::test {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::filesystem::path statesPath(const std::filesystem::path& folder) {
    return folder.parent_path() / "states.txt";
}

// The states the child wrote, by change, each as its sorted lines.
std::map<std::size_t, std::pair<std::string, std::vector<std::string>>>
readStates(const std::filesystem::path& folder) {
    std::map<std::size_t, std::pair<std::string, std::vector<std::string>>> states;
    std::ifstream in(statesPath(folder), std::ios::binary);
    std::string line;
    // Points into the map, which is fine while entries are added, because std::map leaves its
    // elements in place.
    std::pair<std::string, std::vector<std::string>>* current = nullptr;
    while (std::getline(in, line)) {
        // A header such as "== 3 copy" opens the entry with key 3 and the label "3 copy"; the
        // lines that follow belong to it until the next header.
        if (line.rfind("== ", 0) == 0) {
            std::istringstream words(line.substr(3));
            std::size_t change = 0;
            words >> change;
            current = &states[change];
            current->first = line.substr(3);
        } else if (current) {
            current->second.push_back(line);
        }
    }
    return states;
}

// One line to the parent; short enough to reach it whole.
void tell(int fd, const std::string& line) {
    // At most 401 bytes with the newline, which is below the smallest PIPE_BUF that POSIX allows
    // (512), so the pipe takes the line in one piece even if the kill lands during the write.
    const std::string text = line.substr(0, 400) + "\n";
    std::size_t sent = 0;
    while (sent < text.size()) {
        const auto n = ::write(fd, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(3);
        sent += static_cast<std::size_t>(n);
    }
}

// The child: never returns. Lines it tells: "M <change> <digest> <digest without the large copy>
// <what>" once a change is made ("M 0" for the history it starts from), "W <count>" when the
// count of changes written moves, "R" when it waits for the parent's leave to make the next one,
// "E <why>" when it cannot go on.
[[noreturn]] void runChild(const std::filesystem::path& folder, const KillPlan& plan, int out,
                           int in) {
    Log::setSink([](LogLevel, std::string_view, std::string_view) {});
    std::optional<SlowWriteVfs> disk;
    if (plan.slowWrites.count() > 0) {
        disk.emplace();
        disk->setDelay(plan.slowWrites);
    }
    ThreadedExecutor executor;
    FakeClock clock{Date{1'700'000'000.0}};
    HistoryStore store(folder, HistoryStore::noLimit, executor, clock);
    store.load();
    UserChanges changes(plan.seed, clock, executor, folder.parent_path() / "files");
    changes.use(store);
    auto mix = UserChanges::oneChangeEach();
    // Each state in full beside the history, for the parent's message when the file is none.
    std::ofstream states(statesPath(folder), std::ios::binary);
    const auto record = [&](std::size_t change, const std::string& what) {
        states << "== " << change << " " << what << "\n";
        for (const auto& line : changes.model().lines())
            states << line << "\n";
        // Flushing hands the text to the kernel, where it outlives a SIGKILL. Text still in the
        // stream's buffer would be lost with the process.
        states.flush();
    };
    record(0, "start");
    const auto startDigest = std::to_string(changes.model().digest());
    tell(out, "M 0 " + startDigest + " " + startDigest + " start");
    // One writer change each: those written are the first of them, in order.
    std::size_t made = 0;
    std::size_t toldWritten = 0;
    std::optional<Uuid> large;
    // With 7 changes made and 2 still pending, 5 are written.
    const auto written = [&] { return made - store.pendingWriteCount(); };
    for (;;) {
        tell(out, "R");
        // Stays 0 when the pipe is closed or the read fails for good, so the check below then ends
        // the child as well. That way it does not live on after its parent.
        char go = 0;
        while (::read(in, &go, 1) < 0 && errno == EINTR) {
        }
        if (go != 'g')
            _exit(0);
        changes.setWritten(written());
        UserChanges::Made change;
        // With a large copy in the plan it is always the first change, so the changes after it can
        // be made while it is still being written.
        if (made == 0 && plan.largeCopyBytes > 0) {
            auto large = mix;
            large.largeBytes = plan.largeCopyBytes;
            change = changes.make(UserChanges::Kind::copyLarge, large);
        } else {
            change = changes.makeOne(mix);
        }
        ++made;
        if (!change.mismatch.empty()) {
            tell(out,
                 "E change " + std::to_string(made) + " (" + change.what + "): " + change.mismatch);
            _exit(1);
        }
        if (made == 1 && plan.largeCopyBytes > 0 && !changes.model().rows.empty()) {
            // The large copy may be written after the changes made meanwhile: they leave it
            // alone, so that the file is the history with or without it.
            large = changes.model().newestFirst().front()->id;
            changes.spare(*large);
        }
        // This second digest describes a file that has every change up to now except the large
        // copy. Without a large copy it equals the first one, and the parent relies on that to
        // tell the two cases apart.
        auto withoutLarge = changes.model();
        if (large)
            withoutLarge.rows.erase(*large);
        // Recorded before the parent hears of the change, so a change whose digest the parent
        // knows also has its full state in states.txt.
        record(made, change.what);
        tell(out, "M " + std::to_string(made) + " " + std::to_string(changes.model().digest()) +
                      " " + std::to_string(withoutLarge.digest()) + " " + change.what);
        const auto until = SteadyClock::now() + plan.pace;
        // The test comes last so that the executor is run at least once even when the pace is
        // zero. Within the pace, each move of the written count that is noticed goes to the parent
        // at once.
        do {
            executor.runMainUntil([&] { return written() != toldWritten; },
                                  until - SteadyClock::now());
            if (written() != toldWritten) {
                toldWritten = written();
                tell(out, "W " + std::to_string(toldWritten));
            }
        } while (SteadyClock::now() < until);
    }
}

// Reads the child's lines until the kill, lets it go on meanwhile, and kills it.
class Parent {
public:
    Parent(pid_t child, int in, int out, const KillPlan& plan)
        : child_(child), in_(in), out_(out), random_(plan.seed * 7919 + 17), plan_(plan) {}

    // The delay counts from the first reported change, not from the fork, so the time spent on
    // starting up does not use it up. A kill that falls due while a change is being made waits for
    // its "M" line; otherwise the file could hold a change whose digest was never told. Writes
    // still pending at that moment are cut off wherever they are.
    void run(KillResult& result) {
        // Both bounds can be drawn, and killFrom must not be greater than killWithin, as the
        // distribution requires.
        const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<long long>(
            plan_.killFrom.count(), plan_.killWithin.count())(random_));
        std::optional<SteadyClock::time_point> killAt;
        SteadyClock::time_point firstChange;
        const auto giveUp = SteadyClock::now() + std::chrono::minutes(5);
        bool waiting = false;  // the child waits for leave to make its next change
        bool changing = false; // it makes one: the kill waits until it is made
        while (true) {
            const auto now = SteadyClock::now();
            const bool due = killAt && now >= *killAt;
            if (due && !changing) {
                kill(result);
                result.killedAfter =
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - firstChange);
                break;
            }
            if (now >= giveUp) {
                kill(result);
                result.failure = "the child did not get on in time";
                return;
            }
            // Once the kill is due no leave is given, so the child stays blocked in its read and
            // starts nothing new.
            if (waiting && !due) {
                waiting = false;
                changing = true;
                const char go = 'g';
                if (::write(out_, &go, 1) != 1) {
                    result.failure = "the child went away";
                    return;
                }
            }
            // While a change is being made the kill time is no reason to wake up. Using it then
            // would make the loop spin once that time has passed, so only a line from the child or
            // the final limit ends the wait.
            const auto until = killAt && !changing ? *killAt : giveUp;
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
            pollfd fd{in_, POLLIN, 0};
            // The cast to milliseconds rounds down, so 0.6 ms left would become a poll of 0 and a
            // busy loop; the added 1 makes it sleep past the moment. A timeout or an interrupted
            // poll just goes round again and looks at the clock.
            if (::poll(&fd, 1, static_cast<int>(std::max<long long>(0, wait.count()) + 1)) <= 0)
                continue;
            const std::size_t madeBefore = result.made;
            if (!readLines(result, waiting)) {
                // Set before kill(), which fills in a failure only when there is none yet and so
                // keeps this one.
                result.failure = "the child ended before the kill: " + error_;
                kill(result);
                return;
            }
            if (result.made != madeBefore)
                changing = false;
            // "M 0" for the starting history leaves made at 0, so the countdown begins with the
            // first real change.
            if (!killAt && result.made >= 1) {
                firstChange = SteadyClock::now();
                killAt = firstChange + delay;
            }
        }
        // What it told before it died is true still.
        bool ignored = false;
        // Bytes already in the pipe outlive their writer. The child is dead and this process
        // closed its own copy of the write end, so the reads finish at the end of the pipe instead
        // of blocking.
        while (readLines(result, ignored)) {
        }
        if (!error_.empty())
            result.failure = error_;
    }

    // By change: the history's digest after it, and without the large copy.
    const std::map<std::size_t, std::pair<std::string, std::string>>& digests() const {
        return digests_;
    }

private:
    // False at the end of the pipe.
    bool readLines(KillResult& result, bool& waiting) {
        char buffer[4096];
        const auto n = ::read(in_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            return true;
        if (n <= 0)
            return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        // A read may stop in the middle of a line. The part after the last newline stays in
        // pending_ and is completed by the next read.
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "M") {
                std::size_t change = 0;
                std::string digest, withoutLarge;
                words >> change >> digest >> withoutLarge;
                digests_[change] = {digest, withoutLarge};
                result.made = change;
            } else if (kind == "W") {
                words >> result.written;
            } else if (kind == "R") {
                waiting = true;
            } else if (kind == "E") {
                error_ = line.substr(2);
            }
        }
        return true;
    }

    // Sends the signal and then waits for the child, so the process is really gone, with its files
    // closed, before anyone reads the history. A child that had already exited is not changed by
    // the signal, and its status then shows that it ended by itself.
    void kill(KillResult& result) {
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
        if ((!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) && result.failure.empty())
            result.failure = "the child ended on its own";
    }

    pid_t child_;
    int in_;
    int out_;
    std::mt19937_64 random_;
    KillPlan plan_;
    std::string pending_;
    std::string error_;
    std::map<std::size_t, std::pair<std::string, std::string>> digests_;
};

} // namespace

KillResult runAndKill(const std::filesystem::path& folder, const KillPlan& plan) {
    KillResult result;
    int toParent[2];
    int toChild[2];
    if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) {
        result.failure = "no pipe";
        return result;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        result.failure = "no fork";
        return result;
    }
    // Each side closes the pipe ends it does not use. A reader sees the end of a pipe only when
    // all copies of the write end are closed, so a spare one would leave the parent's last reads,
    // or a child whose parent is gone, waiting forever.
    if (child == 0) {
        ::close(toParent[0]);
        ::close(toChild[1]);
        runChild(folder, plan, toParent[1], toChild[0]);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    // A parent's write to a child gone must not end the parent.
    ::signal(SIGPIPE, SIG_IGN);
    Parent parent(child, toParent[0], toChild[1], plan);
    parent.run(result);
    ::close(toParent[0]);
    ::close(toChild[1]);
    if (!result.failure.empty())
        return result;

    std::string error;
    const auto file = HistoryModel::read(folder, &error);
    if (!file) {
        result.failure = "the file cannot be read after the kill: " + error;
        return result;
    }
    const auto digest = std::to_string(file->digest());
    // Goes through the changes in ascending order, and a later match replaces an earlier one: if
    // the history looks the same after changes 4 and 6, the result is 6.
    for (const auto& [change, made] : parent.digests()) {
        if (made.first == digest) {
            result.inFile = change;
            result.fileMatches = true;
            result.largeCopyInFile = change > 0;
        } else if (made.second == digest && change > 0 && made.first != made.second) {
            // Every change up to this one but the large copy, still being written.
            result.inFile = change - 1;
            // If the match is the second digest of change 4, the file holds three changes: 2, 3
            // and 4, without the large copy that was change 1.
            result.fileMatches = true;
            result.largeCopyInFile = false;
        }
    }
    if (!result.fileMatches) {
        // The nearest state the user left, and how the file differs from it.
        const auto found = file->lines();
        // The distance is the number of lines found on one side only, so a row changed in one
        // field counts as two. Starting at the largest value lets the first state in, and on a tie
        // the earlier change stays.
        std::size_t fewest = SIZE_MAX;
        for (const auto& [change, state] : readStates(folder)) {
            std::vector<std::string> onlyMade, onlyFound;
            std::set_difference(state.second.begin(), state.second.end(), found.begin(),
                                found.end(), std::back_inserter(onlyMade));
            std::set_difference(found.begin(), found.end(), state.second.begin(),
                                state.second.end(), std::back_inserter(onlyFound));
            if (onlyMade.size() + onlyFound.size() >= fewest)
                continue;
            fewest = onlyMade.size() + onlyFound.size();
            result.fileState = "nearest: after change " + state.first + "\n";
            for (const auto& line : onlyMade)
                result.fileState += "made only: " + line + "\n";
            for (const auto& line : onlyFound)
                result.fileState += "in the file only: " + line + "\n";
        }
        // The labels of all recorded changes follow the nearest state, in order, so the message
        // also tells how the history came about.
        for (const auto& [change, state] : readStates(folder))
            result.fileState += "change " + state.first + "\n";
    }
    return result;
}

// The body runs in a forked copy of the process, so what it does in memory never reaches the
// caller; only outside effects such as files do. The result is true only when the child died by
// SIGKILL. A failed fork gives false, and so does a body that returns false, since the child then
// exits normally with status 2.
bool runUntilKilled(const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (!body())
            ::_exit(2);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // A signal handled in the parent can interrupt the wait, which is then simply started again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace tandle::test
