// How long a search typed into a view takes to list its rows, on real threads as in the program,
// while the view draws the list every few milliseconds. "at_hand_ms": until every ordinary row
// that holds the query is listed; "settled_ms": until the page is whole (no page read apart any
// more, the long row that holds it listed too). In a history of 3,000 items with a 50 MB text:
// right after a start whose search index waits for its comparison with the rows (the last
// session did not end cleanly), and right after a 50 MB copy, the writer busy with it.
#include "bench/store/SearchHistory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/storage/SessionRecord.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>

using namespace tandle;

namespace {

using BenchClock = std::chrono::steady_clock;
constexpr int ordinaryMatches = 6;

double msSince(BenchClock::time_point began) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - began).count();
}

// 3,000 items, six of them holding "kq7w", and a 50 MB log holding it deep inside; indexed, then
// left as a session that did not end cleanly leaves it when `closedCleanly` is false.
void writeHistory(const std::filesystem::path& folder, bool withLargeRow, bool closedCleanly) {
    const auto file = folder / "history.sqlite3";
    {
        SQLiteHistoryDatabase db(file);
        (void)db.open();
        const auto words = bench::vocabulary();
        std::mt19937 random(5);
        std::vector<ClipboardItem> rows;
        for (int i = 0; i < 3000; ++i) {
            rows.push_back(bench::historyItem(i, words, random));
            if (i % 400 == 7 && i < 400 * ordinaryMatches)
                rows.back().text = "meeting kq7w note " + std::to_string(i);
        }
        if (withLargeRow) {
            ClipboardItem large = bench::historyItem(3000, words, random);
            std::string text = bench::logText(50 * 1024 * 1024);
            text.insert(40 * 1024 * 1024, " deep kq7w mark ");
            large.text = std::move(text);
            rows.push_back(std::move(large));
        }
        db.insertBatch(rows);
        bench::buildIndex(db);
        db.close();
    }
    if (closedCleanly)
        return;
    const auto record = historyFile::sessionRecordPath(file);
    if (auto kept = historyFile::readSessionRecord(record)) {
        kept->open = true;
        historyFile::writeSessionRecord(record, *kept);
    }
}

int ordinaryListed(const std::vector<ClipboardItem>& rows) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const ClipboardItem& row) {
        return row.text && row.text->starts_with("meeting kq7w");
    }));
}

// Types "kq7w" at once and draws until the page is whole, or 60 s.
void searchUntilSettled(benchmark::State& state, HistoryStore& store,
                        test::ThreadedExecutor& executor, int expected) {
    const auto began = BenchClock::now();
    double atHand = -1;
    const bool settled = executor.runMainUntil(
        [&] {
            const auto& rows = store.filtered("kq7w", ItemCategory::all);
            if (atHand < 0 && ordinaryListed(rows) == ordinaryMatches)
                atHand = msSince(began);
            return !store.isSearchingApart() && static_cast<int>(rows.size()) == expected;
        },
        std::chrono::seconds(60));
    state.counters["at_hand_ms"] = atHand;
    state.counters["settled_ms"] = settled ? msSince(began) : -1;
}

// Each run: a history written as `closedCleanly` says, a store opened on it, `before` (the
// copy made just before the search, if any), then the search timed until it settles.
void searchOnAFreshStore(benchmark::State& state, bool withLargeRow, bool closedCleanly,
                         const std::function<void(HistoryStore&)>& before) {
    for (auto _ : state) {
        state.PauseTiming();
        test::TempDir folder;
        writeHistory(folder.path(), withLargeRow, closedCleanly);
        FakeClock clock{Date{2'000'000'000.0}};
        test::ThreadedExecutor executor;
        {
            HistoryStore store(folder.path(), HistoryStore::noLimit, executor, clock);
            store.load();
            store.scheduleStartUpUpkeep();
            executor.runMainPending();
            state.ResumeTiming();
            if (before)
                before(store);
            searchUntilSettled(state, store, executor, ordinaryMatches + 1);
            state.PauseTiming();
        }
        executor.waitForBackground();
        executor.runMainPending();
        state.ResumeTiming();
    }
}

void searchRightAfterAnUncleanStart(benchmark::State& state) {
    searchOnAFreshStore(state, true, false, {});
}
BENCHMARK(searchRightAfterAnUncleanStart)->Unit(benchmark::kMillisecond)->Iterations(2);

void searchRightAfterALargeCopy(benchmark::State& state) {
    std::string text = bench::logText(50 * 1024 * 1024);
    text.insert(40 * 1024 * 1024, " deep kq7w mark ");
    searchOnAFreshStore(state, false, true, [&text](HistoryStore& store) {
        store.addText(text, std::string("org.example.terminal"), "Terminal");
    });
}
BENCHMARK(searchRightAfterALargeCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
