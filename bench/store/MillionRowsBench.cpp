// A history of a million items: the main thread's share of opening it after a run that was not
// closed cleanly (the integrity check the opening owes) and of closing it while that start's
// background work still runs, and the build of its search index made anew (a copy whose rows
// were numbered anew): how long it takes and how large the log grows.
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/storage/SessionRecord.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tandle;

namespace {

constexpr int rowCount = 1'000'000;

// Written once per run: a million text items (about 150 characters each, words of random
// letters) put in by bulk SQL in one transaction, as another program or a restored copy leaves a
// file: an index in place that does not describe them, and the session record of a run that
// ended without its clean close.
const std::filesystem::path& millionRowHistory() {
    static test::TempDir folder;
    static bool written = false;
    const auto file = folder / "history.sqlite3";
    static const std::filesystem::path path = file;
    if (written)
        return path;
    written = true;
    {
        SQLiteHistoryDatabase db(file);
        (void)db.open();
        db.close();
    }
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    const std::string fill =
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(rowCount) +
        ") "
        "INSERT INTO items (id, kind, text, created_at, source_bundle_id, source_app_name, "
        "is_favorite) "
        "SELECT printf('%08X-0000-4000-8000-%012X', i, i), 'text', "
        "printf('copied %d %s lorem %s ipsum %s dolor %s sit %s amet %s', i, "
        "lower(hex(randomblob(6))), lower(hex(randomblob(8))), lower(hex(randomblob(5))), "
        "lower(hex(randomblob(9))), lower(hex(randomblob(7))), lower(hex(randomblob(10)))), "
        "1600000000 + i, 'org.example.editor', 'Editor', 0 FROM n;"
        "DELETE FROM items_search_pending;"
        "COMMIT;";
    sqlite3_exec(raw, fill.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    historyFile::SessionRecord unclean;
    unclean.open = true;
    historyFile::writeSessionRecord(historyFile::sessionRecordPath(file), unclean);
    return path;
}

void copyHistory(const std::filesystem::path& file, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    std::filesystem::copy_file(file, to / "history.sqlite3");
    std::filesystem::copy_file(historyFile::sessionRecordPath(file),
                               historyFile::sessionRecordPath(to / "history.sqlite3"));
}

double millisecondsSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
        .count();
}

// Opening that history as the program does at start-up: the store made and its first page
// listed, on the main thread. The background work it starts (the integrity check, the index's
// comparison) is left unrun: only what the main thread waits for is timed.
void openUncleanMillionRows(benchmark::State& state) {
    const auto& pristine = millionRowHistory();
    test::TempDir work;
    const auto copy = work / "history";
    std::size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyHistory(pristine, copy);
        FakeClock clock{Date{1'800'000'000.0}};
        ManualExecutor executor{&clock};
        state.ResumeTiming();
        auto store = std::make_unique<HistoryStore>(copy, HistoryStore::noLimit, executor, clock);
        store->load();
        state.PauseTiming();
        listed = store->items.get().size();
        store.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(listed) + " items listed");
}

// The build of the index made anew for that history, a slice at a time as the writer runs it,
// with the log copied apart as the program does. "peak_wal_MB" is the largest the log grew.
void rebuildMillionRowIndex(benchmark::State& state) {
    const auto& pristine = millionRowHistory();
    test::TempDir work;
    const auto copy = work / "history";
    const auto log = copy / "history.sqlite3-wal";
    double peakMB = 0;
    double buildMs = 0;
    bool searchable = false;
    for (auto _ : state) {
        state.PauseTiming();
        copyHistory(pristine, copy);
        SQLiteHistoryDatabase db(copy / "history.sqlite3");
        (void)db.open();
        std::vector<std::thread> copies;
        db.copyLogApart(
            [&copies](std::function<void()> task) { copies.emplace_back(std::move(task)); });
        const auto joinCopies = [&copies] {
            for (auto& copier : copies)
                copier.join();
            copies.clear();
        };
        std::uintmax_t peak = 0;
        const auto notePeak = [&] {
            std::error_code error;
            const auto size = std::filesystem::file_size(log, error);
            if (!error)
                peak = std::max(peak, size);
        };
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        // The comparison apart found the index does not describe the rows: made anew.
        db.searchIndexCompared(false);
        while (db.searchIndexBuildOwed()) {
            const auto slice = db.runUpkeepSlice();
            notePeak();
            if (slice.failed) {
                state.SkipWithError("the file refused a slice");
                break;
            }
            // The writer goes on once a copy of the log apart has ended.
            if (!slice.more)
                joinCopies();
        }
        buildMs = millisecondsSince(started);
        state.PauseTiming();
        joinCopies();
        notePeak();
        searchable = db.hasSearchIndex();
        db.copyLogApart({});
        db.close();
        peakMB = std::max(peakMB, static_cast<double>(peak) / 1e6);
        state.ResumeTiming();
    }
    state.counters["build_ms"] = buildMs;
    state.counters["peak_wal_MB"] = peakMB;
    state.SetLabel(searchable ? "index trusted" : "index not trusted");
}

// The end of the store soon after such a start, as a quit then meets it: the integrity check,
// the index's comparison with every row and the first searches (read apart, every row compared)
// still running on connections of their own. Only close() on the main thread is timed. With
// argument 1 the file copied into place is first written out to the disk, as a file an earlier
// run left is: otherwise the first sync of it (a copy of the log into it) writes it whole.
void closeAfterUncleanStart(benchmark::State& state) {
    const bool onDisk = state.range(0) != 0;
    using namespace std::chrono_literals;
    const auto& pristine = millionRowHistory();
    test::TempDir work;
    const auto copy = work / "history";
    double closeMs = 0;
    bool busyAtClose = true;
    for (auto _ : state) {
        state.PauseTiming();
        copyHistory(pristine, copy);
        if (onDisk) {
            const int copied = ::open((copy / "history.sqlite3").c_str(), O_RDWR | O_CLOEXEC);
            ::fdatasync(copied);
            ::close(copied);
        }
        SystemClock& clock = SystemClock::shared();
        auto executor = std::make_unique<test::ThreadedExecutor>();
        auto store = std::make_unique<HistoryStore>(copy, HistoryStore::noLimit, *executor, clock);
        store->load();
        store->scheduleStartUpUpkeep();
        executor->runMainPending();
        for (const char* query : {"lorem", "ipsum dol", "copied 99"})
            store->search(query);
        // The checks and the searches are well under way, not yet near their end.
        executor->runMainFor(300ms);
        busyAtClose = busyAtClose && store->isSearchingApart();
        state.ResumeTiming();
        const auto began = std::chrono::steady_clock::now();
        store->close();
        closeMs += millisecondsSince(began);
        state.PauseTiming();
        store.reset();
        executor.reset();
        state.ResumeTiming();
    }
    state.counters["close_ms"] = closeMs / static_cast<double>(state.iterations());
    state.SetLabel(busyAtClose ? "searches still running at the close" : "a search had ended");
}

} // namespace

BENCHMARK(openUncleanMillionRows)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(closeAfterUncleanStart)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(rebuildMillionRowIndex)->Iterations(1)->Unit(benchmark::kMillisecond);
