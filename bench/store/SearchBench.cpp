#include "core/storage/SQLiteHistoryDatabase.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tandle;

namespace {

// Queries of every kind: many matches, few, none, short, beyond ASCII. The short ones (one or
// two code points) come common, rare ("д" and "ДО" in 1/1000 rows, "№" in 1/10,000) and absent.
const char* const queries[] = {"lorem", "quartz",   "xqzjv", "qz", "e", "ДОМ", "Lorem Ipsum D",
                               "#§",    "ж",        "д",     "№",  "😀", "ДО",  "or",
                               "7",     "👍🏽", "Ü"};

std::vector<std::string> vocabulary() {
    std::mt19937 random(7);
    std::vector<std::string> words;
    for (int i = 0; i < 4000; ++i) {
        std::string word;
        const int length = 3 + static_cast<int>(random() % 7);
        for (int c = 0; c < length; ++c)
            word += static_cast<char>('a' + random() % 26);
        words.push_back(word);
    }
    return words;
}

// About 200 characters of words; one in three holds "lorem ipsum dolor", one in a thousand
// "Дом", one in ten thousand "quartz" and another "№5", every other one of the oldest 50,000 "ü".
std::string itemText(int i, const std::vector<std::string>& words, std::mt19937& random) {
    std::string text = "item " + std::to_string(i);
    if (i % 3 == 0)
        text += " lorem ipsum dolor";
    if (i % 1000 == 17)
        text += " Дом";
    if (i % 10'000 == 4321)
        text += " quartz";
    if (i % 10'000 == 777)
        text += " №5";
    while (text.size() < 200)
        text += " " + words[random() % words.size()];
    // Common among the oldest 50,000 rows only: at 100k and beyond, absent from the newest rows
    // (added last, so the other rows stay as they were).
    if (i < 50'000 && i % 2 == 0)
        text += " ü";
    return text;
}

// One history of n text items per size, written once per run into a temp folder.
const std::filesystem::path& history(int n) {
    static std::map<int, std::unique_ptr<test::TempDir>> folders;
    static std::map<int, std::filesystem::path> files;
    auto& folder = folders[n];
    if (folder)
        return files[n];
    folder = std::make_unique<test::TempDir>();
    files[n] = *folder / "history.sqlite3";
    SQLiteHistoryDatabase db(files[n]);
    (void)db.open();
    const auto words = vocabulary();
    std::mt19937 random(11);
    for (int first = 0; first < n; first += 50'000) {
        std::vector<ClipboardItem> batch;
        for (int i = first; i < std::min(n, first + 50'000); ++i) {
            ClipboardItem item;
            item.id = Uuid::generate();
            item.kind = ItemKind::text;
            item.text = itemText(i, words, random);
            item.createdAt = Date{1'600'000'000.0 + i};
            item.sourceBundleID = "com.example.app" + std::to_string(i % 7);
            item.sourceAppName = "App " + std::to_string(i % 7);
            batch.push_back(std::move(item));
        }
        db.insertBatch(batch);
    }
    db.close();
    return files[n];
}

// The first page of a search, as a view's first call of `filtered` reads it.
void searchFirstPage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const char* query = queries[state.range(1)];
    SQLiteHistoryDatabase db(history(n));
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
    SQLiteHistoryDatabase db(history(n));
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
    const auto& file = history(static_cast<int>(state.range(0)));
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

// Builds the index the opening left owed, as the store does in the background.
bool buildIndex(SQLiteHistoryDatabase& db) {
    if (!db.searchIndexBuildOwed())
        return true;
    const bool complete = db.startSearchIndexBuild()->run();
    db.searchIndexBuilt(complete);
    return complete;
}

// Opening a history without its index (the first start after an update): the opening only lists
// the rows, a build apart indexes them. Against plain opening of the same file.
void openHistory(benchmark::State& state) {
    const auto& file = history(static_cast<int>(state.range(0)));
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
    const auto& file = history(static_cast<int>(state.range(0)));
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
