#include "bench/store/SearchHistory.h"
#include "core/storage/SQLiteHistoryDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tandle;
using tandle::bench::buildIndex;
using tandle::bench::itemText;
using tandle::bench::vocabulary;

namespace {

// Queries of every kind: many matches, few, none, short, beyond ASCII. The short ones (one or
// two code points) come common, rare ("д" and "ДО" in 1/1000 rows, "№" in 1/10,000) and absent.
const char* const queries[] = {"lorem", "quartz",   "xqzjv", "qz", "e", "ДОМ", "Lorem Ipsum D",
                               "#§",    "ж",        "д",     "№",  "😀", "ДО",  "or",
                               "7",     "👍🏽", "Ü"};

// The first page of a search, as a view's first call of `filtered` reads it.
void searchFirstPage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const char* query = queries[state.range(1)];
    SQLiteHistoryDatabase db(bench::searchHistory(n));
    (void)db.open();
    std::size_t found = 0;
    for (auto _ : state) {
        auto page = db.fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all, query,
                                 std::nullopt, std::nullopt);
        found = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel(std::string("\"") + query + "\" " + std::to_string(found) + " found");
}

// One new text written to a history of n items (its trigger lists it for the index).
void insertOneText(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SQLiteHistoryDatabase db(bench::searchHistory(n));
    (void)db.open();
    const auto words = vocabulary();
    std::mt19937 random(13);
    std::vector<Uuid> added;
    int i = 0;
    for (auto _ : state) {
        ClipboardItem item;
        item.id = Uuid::generate();
        item.kind = ItemKind::text;
        item.text = itemText(i++, words, random);
        item.createdAt = Date{1'500'000'000.0 + i};
        db.insert(item);
        state.PauseTiming();
        added.push_back(item.id);
        state.ResumeTiming();
    }
    for (const auto& id : added)
        db.deleteItem(id); // the history stays as the searches expect it
    // A search indexes the listed rows, so the next opening finds none left.
    db.fetchPage(1, std::nullopt, std::nullopt, ItemCategory::all, "lorem", std::nullopt,
                 std::nullopt);
}

// The file's size, index included, after a history of n items is written.
void fileSize(benchmark::State& state) {
    const auto& file = bench::searchHistory(static_cast<int>(state.range(0)));
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        bytes = std::filesystem::file_size(file);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// Removes the index, as a version without it left the file.
void dropIndex(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    sqlite3_exec(raw, "DROP TABLE items_search;", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// Opening a history without its index (the first start after an update): the opening only lists
// the rows, a build apart indexes them. Against plain opening of the same file.
void openHistory(benchmark::State& state) {
    const auto& file = bench::searchHistory(static_cast<int>(state.range(0)));
    const bool missing = state.range(1) == 1;
    for (auto _ : state) {
        if (missing) {
            state.PauseTiming();
            dropIndex(file);
            state.ResumeTiming();
        }
        SQLiteHistoryDatabase db(file);
        (void)db.open();
        benchmark::DoNotOptimize(db.hasSearchIndex());
        state.PauseTiming();
        buildIndex(db); // the next run, and the searches after, find the file as it was
        state.ResumeTiming();
    }
    state.SetLabel(missing ? "index missing" : "index current");
}

// The build apart that such an opening leaves, on the background connection.
void buildMissingIndex(benchmark::State& state) {
    const auto& file = bench::searchHistory(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        dropIndex(file);
        SQLiteHistoryDatabase db(file);
        (void)db.open();
        state.ResumeTiming();
        if (!buildIndex(db))
            state.SkipWithError("the build did not complete");
    }
}

void sizesAndQueries(benchmark::internal::Benchmark* b, std::initializer_list<int> sizes) {
    for (int n : sizes)
        for (int q = 0; q < static_cast<int>(std::size(queries)); ++q)
            b->Args({n, q});
    b->ArgNames({"items", "query"})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(searchFirstPage)->Apply([](auto* b) { sizesAndQueries(b, {10'000, 100'000}); });
BENCHMARK(insertOneText)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(fileSize)->Arg(10'000)->Arg(100'000)->Iterations(1);
BENCHMARK(openHistory)
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->ArgNames({"items", "missing"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(buildMissingIndex)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
// A million items of ~200 characters: written once (about a minute), then searched.
BENCHMARK(searchFirstPage)->Name("searchFirstPageMillion")->Apply([](auto* b) {
    sizesAndQueries(b, {1'000'000});
});
BENCHMARK(insertOneText)
    ->Name("insertOneTextMillion")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(fileSize)->Name("fileSizeMillion")->Arg(1'000'000)->Iterations(1);
