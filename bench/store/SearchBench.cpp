#include "bench/store/SearchHistory.h"
#include "core/storage/ListedPart.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/SessionRecord.h"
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

// The classes of query a user types or pastes, each found or not.
enum class QueryClass { wordMany, wordRare, wordNone, longFound, longNone, piecesNone };
const char* const classNames[] = {"word, many",  "word, rare", "word, none",
                                  "long, found", "long, none", "common pieces, none"};

// A query of the class for the history of n items (the long ones come from the file itself).
std::string queryOf(QueryClass kind, int n) {
    switch (kind) {
    case QueryClass::wordMany:
        return "lorem";
    case QueryClass::wordRare:
        return "quartz";
    case QueryClass::wordNone:
        return "xqzjv";
    case QueryClass::longFound: {
        // 400 characters from the middle of a long text in the older half of the history.
        sqlite3* raw = nullptr;
        sqlite3_open(bench::searchHistory(n).c_str(), &raw);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT substr(text, 100, 400) FROM items WHERE length(text) > 600 "
                           "ORDER BY created_at LIMIT 1 OFFSET ?;",
                           -1, &statement, nullptr);
        sqlite3_bind_int(statement, 1, n / 400);
        std::string text;
        if (sqlite3_step(statement) == SQLITE_ROW)
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(raw);
        return text;
    }
    case QueryClass::longNone: {
        const auto words = vocabulary();
        std::mt19937 random(99);
        std::string text;
        while (text.size() < 500)
            text += words[random() % words.size()] + " ";
        return text;
    }
    case QueryClass::piecesNone:
        return "ipsum lorem dolor"; // every three letters common, never in this order
    }
    return {};
}

// What a view filters by beside the search text.
enum class ViewFilter { none, files, images, favorites, tag, app };
const char* const filterNames[] = {"all", "Files", "Images", "Favorites", "tag", "app"};

// The first page of each class of query, filtered or not, at n items.
void searchByClass(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto filter = static_cast<ViewFilter>(state.range(1));
    const auto kind = static_cast<QueryClass>(state.range(2));
    const std::string query = queryOf(kind, n);
    SQLiteHistoryDatabase db(bench::searchHistory(n));
    (void)db.open();
    const auto category = filter == ViewFilter::files       ? ItemCategory::files
                          : filter == ViewFilter::images    ? ItemCategory::images
                          : filter == ViewFilter::favorites ? ItemCategory::favorites
                                                            : ItemCategory::all;
    const auto tag =
        filter == ViewFilter::tag ? std::optional<Uuid>(bench::workTag().id) : std::nullopt;
    const auto app =
        filter == ViewFilter::app ? std::optional<std::string>("com.example.app3") : std::nullopt;
    std::size_t found = 0;
    for (auto _ : state) {
        auto page = db.fetchPage(30, app, tag, category, query, std::nullopt, std::nullopt);
        found = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel(std::string(filterNames[state.range(1)]) + ", " + classNames[state.range(2)] +
                   ", " + std::to_string(found) + " found");
}

// The history of n items with a 50 MB log as its newest item, indexed: a copy of the history
// written once per run.
const std::filesystem::path& historyWithLog(int n) {
    static std::map<int, std::unique_ptr<test::TempDir>> folders;
    static std::map<int, std::filesystem::path> files;
    auto& folder = folders[n];
    if (folder)
        return files[n];
    folder = std::make_unique<test::TempDir>();
    const auto& copy = files[n] = *folder / "history.sqlite3";
    std::filesystem::copy_file(bench::searchHistory(n), copy);
    SQLiteHistoryDatabase db(copy);
    (void)db.open();
    ClipboardItem log;
    log.id = Uuid::generate();
    log.kind = ItemKind::text;
    log.text = bench::logText(50'000'000);
    log.text->replace(40'000'000, 8, "hugemark");
    log.createdAt = Date{1'700'000'000.0};
    log.sourceAppName = "Terminal";
    db.insert(log);
    db.fetchPage(1, std::nullopt, std::nullopt, ItemCategory::all, "lorem", std::nullopt,
                 std::nullopt);
    buildIndex(db);
    db.close();
    return copy;
}

// Each class of query and the keys of a word the log holds 40 MB in, at n items with the log
// newest: the whole page (as read apart), and within the main thread's budget (whether that
// answered it is in the label).
void searchPastLog(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool withinBudget = state.range(1) == 1;
    const int kind = static_cast<int>(state.range(2));
    static const char* const keys[] = {"h", "hu", "hug", "huge", "hugem", "hugemark", "q"};
    constexpr int classCount = static_cast<int>(std::size(classNames));
    const std::string query =
        kind < classCount ? queryOf(static_cast<QueryClass>(kind), n) : keys[kind - classCount];
    SQLiteHistoryDatabase db(historyWithLog(n));
    (void)db.open();
    std::size_t found = 0;
    bool complete = true;
    for (auto _ : state) {
        if (withinBudget) {
            auto attempt =
                db.fetchPageWithinBudget(30, std::nullopt, std::nullopt, ItemCategory::all, query,
                                         std::nullopt, std::nullopt);
            found = attempt.items.size();
            complete = attempt.complete;
            benchmark::DoNotOptimize(attempt);
        } else {
            auto page = db.fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all, query,
                                     std::nullopt, std::nullopt);
            found = page.size();
            benchmark::DoNotOptimize(page);
        }
    }
    const std::string name = kind < classCount ? classNames[kind] : "\"" + query + "\"";
    state.SetLabel(name + ", " + std::to_string(found) + " found" +
                   (withinBudget ? (complete ? ", answered" : ", read apart") : ""));
}

// A copy of `from` and its session record as the program left them (its time kept): its
// opening trusts its index at once.
void copyAsLeft(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy_file(from, to);
    std::filesystem::last_write_time(to, std::filesystem::last_write_time(from));
    std::filesystem::copy_file(historyFile::sessionRecordPath(from),
                               historyFile::sessionRecordPath(to));
}

// How far the pieces of the 50 MB log are indexed: none yet (as just after the copy), half,
// or all of them.
enum class LogPieces { owed, half, built };
const char* const pieceStageNames[] = {"pieces owed", "pieces half built", "pieces built"};

// Where the log's pieces resume; past its end when none are owed.
std::int64_t piecesResumeAt(sqlite3* raw) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT coalesce((SELECT next_start FROM items_search_piece_pending p JOIN "
                       "items i ON i.rowid = p.item_rowid WHERE i.text IS NOT NULL AND p.col = "
                       "0), 1e12);",
                       -1, &statement, nullptr);
    std::int64_t at = 0;
    if (sqlite3_step(statement) == SQLITE_ROW)
        at = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return at;
}

// The history of n items with the 50 MB log of historyWithLog as its newest item, its pieces at
// `stage`, opened once per run and kept open: every opening indexes a few more of the pieces
// owed.
SQLiteHistoryDatabase& historyWithLogPieces(int n, LogPieces stage) {
    static std::map<std::pair<int, LogPieces>, std::unique_ptr<test::TempDir>> folders;
    static std::map<std::pair<int, LogPieces>, std::unique_ptr<SQLiteHistoryDatabase>> open;
    const auto key = std::make_pair(n, stage);
    if (auto& db = open[key])
        return *db;
    auto& folder = folders[key];
    folder = std::make_unique<test::TempDir>();
    const auto copy = *folder / "history.sqlite3";
    copyAsLeft(bench::searchHistory(n), copy);
    {
        SQLiteHistoryDatabase db(copy);
        (void)db.open();
        ClipboardItem log;
        log.id = Uuid::generate();
        log.kind = ItemKind::text;
        log.text = bench::logText(50'000'000);
        log.text->replace(40'000'000, 8, "hugemark");
        log.createdAt = Date{1'700'000'000.0};
        log.sourceAppName = "Terminal";
        db.insert(log);
        // Its row indexed, and its first pieces.
        db.fetchPage(1, std::nullopt, std::nullopt, ItemCategory::all, "lorem", std::nullopt,
                     std::nullopt);
        sqlite3* raw = nullptr;
        sqlite3_open(copy.c_str(), &raw);
        searchIndex::registerFunctions(raw);
        if (stage == LogPieces::owed) {
            sqlite3_exec(raw, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
            searchIndex::renewPieces(raw);
            sqlite3_exec(raw, "COMMIT;", nullptr, nullptr, nullptr);
        }
        // The build's parts, as it indexes them apart.
        while (stage == LogPieces::half && piecesResumeAt(raw) < 25'000'000) {
            sqlite3_exec(raw, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
            if (const auto part = searchIndex::ListedPart::measure(raw, searchIndex::upkeepPart))
                part->index(raw);
            sqlite3_exec(raw, "COMMIT;", nullptr, nullptr, nullptr);
        }
        sqlite3_close(raw);
        if (stage == LogPieces::built)
            buildIndex(db);
    }
    open[key] = std::make_unique<SQLiteHistoryDatabase>(copy);
    (void)open[key]->open();
    return *open[key];
}

// Each class of query and "huge" (in the log, 40 MB in), at n items with the log newest and its
// pieces at each stage, filtered by nothing or by Files (which no text passes): the whole page,
// as read apart.
void searchPastLogPieces(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto stage = static_cast<LogPieces>(state.range(1));
    const bool files = state.range(2) == 1;
    const int kind = static_cast<int>(state.range(3));
    constexpr int classCount = static_cast<int>(std::size(classNames));
    const std::string query =
        kind < classCount ? queryOf(static_cast<QueryClass>(kind), n) : "huge";
    auto& db = historyWithLogPieces(n, stage);
    std::size_t found = 0;
    for (auto _ : state) {
        auto page = db.fetchPage(30, std::nullopt, std::nullopt,
                                 files ? ItemCategory::files : ItemCategory::all, query,
                                 std::nullopt, std::nullopt);
        found = page.size();
        benchmark::DoNotOptimize(page);
    }
    const std::string name = kind < classCount ? classNames[kind] : "\"huge\"";
    state.SetLabel(std::string(pieceStageNames[state.range(1)]) + ", " + (files ? "Files" : "all") +
                   ", " + name + ", " + std::to_string(found) + " found");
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
BENCHMARK(searchByClass)->Apply([](auto* b) {
    for (int filter = 0; filter < static_cast<int>(std::size(filterNames)); ++filter)
        for (int kind = 0; kind < static_cast<int>(std::size(classNames)); ++kind)
            b->Args({100'000, filter, kind});
    b->ArgNames({"items", "filter", "class"})->Unit(benchmark::kMillisecond);
});
BENCHMARK(searchPastLog)->Apply([](auto* b) {
    for (int budget = 0; budget < 2; ++budget)
        for (int kind = 0; kind < static_cast<int>(std::size(classNames)) + 7; ++kind)
            b->Args({100'000, budget, kind});
    b->ArgNames({"items", "budget", "query"})->Unit(benchmark::kMillisecond);
});
BENCHMARK(searchPastLogPieces)->Apply([](auto* b) {
    for (int stage = 0; stage < 3; ++stage)
        for (int files = 0; files < 2; ++files)
            for (int kind = 0; kind <= static_cast<int>(std::size(classNames)); ++kind)
                b->Args({100'000, stage, files, kind});
    b->ArgNames({"items", "stage", "files", "query"})->Unit(benchmark::kMillisecond);
});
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
