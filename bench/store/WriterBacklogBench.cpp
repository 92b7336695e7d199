// What the history's writer does with a backlog: a large copy the full disk refuses, with small
// copies after it (how many are stored, what the main thread pays for the retries, what the end
// saves, how much memory held copies take), and a copy made while the search index is built. The
// store runs on real threads, as in the program.
#include "bench/store/SearchHistory.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <random>
#include <string>

using namespace tandle;

namespace {

using BenchClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double millisecondsOf(BenchClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

std::int64_t fileNumber(const std::filesystem::path& folder, const char* sql) {
    sqlite3* db = nullptr;
    std::int64_t number = -1;
    if (sqlite3_open_v2((folder / "history.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            number = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return number;
}

std::int64_t storedRows(const std::filesystem::path& folder) {
    return fileNumber(folder, "SELECT count(*) FROM items;");
}

// A store on real threads in a folder of its own, with the notices it gives.
struct Program {
    Program(const std::filesystem::path& root) : root(root) { start(); }
    ~Program() { end(); }
    void start() {
        store = std::make_unique<HistoryStore>(root, HistoryStore::noLimit, executor, clock);
        store->setStorageNoticeHandler(
            [this](const StorageNotice& notice) { notices.push_back(notice); });
        store->load();
    }
    void end() {
        store.reset();
        executor.waitForBackground();
        executor.runMainPending();
    }
    void copy(std::string text) {
        clock.advance(1);
        store->addText(std::move(text), "org.gnome.Terminal", "Terminal");
    }
    bool written() {
        return executor.runMainUntil([this] { return store->pendingWriteCount() == 0; }, 5min);
    }
    // The disk takes no file larger than it is now.
    void fillDisk() { store->setPageLimit(fileNumber(root, "PRAGMA page_count;")); }

    std::filesystem::path root;
    FakeClock clock{Date{1'700'000'000.0}};
    test::ThreadedExecutor executor;
    std::unique_ptr<HistoryStore> store;
    std::vector<StorageNotice> notices;
};

// 5 copies in the file, then the disk is full: a 20 MB copy that does not fit and 3 small copies
// after it. How many rows the file holds after two retries and after the end, and the longest
// task of the main queue while the retries run; then, with space again at the next start, how
// long the user's retry holds the main thread and how soon everything is written.
void largeCopyTheFullDiskRefuses(benchmark::State& state) {
    for (auto _ : state) {
        test::TempDir folder;
        auto program = std::make_unique<Program>(folder.path());
        for (int i = 0; i < 5; ++i)
            program->copy("stored before " + std::to_string(i));
        program->written();
        program->fillDisk();
        program->executor.takeLongestMainTask();
        program->copy(bench::logText(20'000'000));
        for (int i = 0; i < 3; ++i)
            program->copy("after the large one " + std::to_string(i));
        // The first try and two retries (after 0.5 s and 1 s more).
        program->executor.runMainFor(1800ms);
        state.counters["stored_after_retries"] = static_cast<double>(storedRows(folder.path()));
        state.counters["waiting_after_retries"] =
            static_cast<double>(program->store->pendingWriteCount());
        state.counters["longest_task_ms"] = millisecondsOf(program->executor.takeLongestMainTask());
        program.reset(); // the end, the disk still full
        state.counters["stored_after_end"] = static_cast<double>(storedRows(folder.path()));

        program = std::make_unique<Program>(folder.path());
        std::size_t toldUnsaved = 0;
        for (const auto& notice : program->notices)
            if (notice.kind == StorageNotice::Kind::changesUnsaved)
                toldUnsaved = notice.dropped;
        state.counters["told_unsaved_at_start"] = static_cast<double>(toldUnsaved);
    }
}

// The same refusal, then space again: the user's retry (its call on the main thread) and the
// time until the 20 MB copy and the ones after it are written.
void retryOnceTheDiskHasRoom(benchmark::State& state) {
    for (auto _ : state) {
        test::TempDir folder;
        Program program(folder.path());
        for (int i = 0; i < 5; ++i)
            program.copy("stored before " + std::to_string(i));
        program.written();
        program.fillDisk();
        program.copy(bench::logText(20'000'000));
        for (int i = 0; i < 3; ++i)
            program.copy("after the large one " + std::to_string(i));
        program.executor.runMainFor(800ms);
        program.store->setPageLimit(1'000'000'000);
        program.executor.takeLongestMainTask();
        const auto retried = BenchClock::now();
        program.store->retryPendingWrites();
        const auto call = BenchClock::now() - retried;
        program.written();
        state.counters["retry_call_ms"] = millisecondsOf(call);
        state.counters["written_after_ms"] = millisecondsOf(BenchClock::now() - retried);
        state.counters["longest_task_ms"] = millisecondsOf(program.executor.takeLongestMainTask());
        state.counters["stored"] = static_cast<double>(storedRows(folder.path()));
    }
}

// Two 50 MB copies the full disk refuses: the memory they take while held (the process's
// resident set before and after), and whether the budget for held copies let the oldest go.
void twoFiftyMegabyteCopiesHeld(benchmark::State& state) {
    for (auto _ : state) {
        test::TempDir folder;
        Program program(folder.path());
        program.copy("stored before");
        program.written();
        program.fillDisk();
        program.executor.runMainFor(100ms);
        const double before = bench::residentMB("VmRSS");
        for (int i = 0; i < 2; ++i) {
            program.copy(bench::logText(50'000'000) + std::to_string(i));
            program.executor.runMainFor(300ms);
        }
        program.executor.runMainFor(500ms);
        state.counters["rss_before_mb"] = before;
        state.counters["rss_held_mb"] = bench::residentMB("VmRSS");
        state.counters["held_copies"] = static_cast<double>(program.store->pendingWriteCount());
        std::size_t dropped = 0;
        for (const auto& notice : program.notices)
            if (notice.kind == StorageNotice::Kind::copiesDropped)
                dropped += notice.dropped;
        state.counters["dropped_told"] = static_cast<double>(dropped);
        program.store->setPageLimit(1'000'000'000);
    }
}

// 10,000 items and a 50 MB log, its search index to be built anew at the start: a 1 MB copy
// made 200 ms into the build, and how long after it is in the file (and how much of the build
// was left then).
void copyWhileTheIndexIsBuilt(benchmark::State& state) {
    for (auto _ : state) {
        test::TempDir folder;
        {
            SQLiteHistoryDatabase db(folder / "history.sqlite3");
            (void)db.open();
            const auto words = bench::vocabulary();
            std::mt19937 random(3);
            std::vector<ClipboardItem> rows;
            for (int i = 0; i < 10'000; ++i) {
                ClipboardItem item;
                item.id = Uuid::generate();
                item.text =
                    i == 3000 ? bench::logText(50'000'000) : bench::itemText(i, words, random);
                item.createdAt = Date{1'600'000'000.0 + i};
                rows.push_back(std::move(item));
            }
            db.insertBatch(rows);
            db.close();
        }
        sqlite3* raw = nullptr;
        sqlite3_open((folder / "history.sqlite3").c_str(), &raw);
        sqlite3_exec(raw, "DROP TABLE IF EXISTS items_search;", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        const std::string copied = bench::logText(1'000'000) + "copied during the build";
        Program program(folder.path());
        program.store->scheduleStartUpUpkeep();
        program.executor.runMainFor(200ms);
        program.copy(copied);
        const auto made = BenchClock::now();
        const ClipboardItem copy = program.store->items.get().front();
        program.executor.runMainUntil(
            [&] { return program.store->storedTextBytes(copy).has_value(); }, 5min);
        state.counters["written_after_ms"] = millisecondsOf(BenchClock::now() - made);
        state.counters["rows_left_to_index_then"] = static_cast<double>(
            fileNumber(folder.path(), "SELECT count(*) FROM items_search_pending;"));
        state.counters["refusals_told"] = static_cast<double>(program.notices.size());
    }
}

} // namespace

BENCHMARK(largeCopyTheFullDiskRefuses)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(retryOnceTheDiskHasRoom)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(twoFiftyMegabyteCopiesHeld)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(copyWhileTheIndexIsBuilt)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
