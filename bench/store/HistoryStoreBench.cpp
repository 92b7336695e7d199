#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

using namespace tandle;

namespace {

constexpr double start = 1'600'000'000.0;

std::string seededText(int i) {
    std::string text = "clip " + std::to_string(i) + " lorem ipsum dolor sit amet";
    if (i % 100 == 7)
        text += " needle"; // 1% of the records match the search
    if (i % 50 == 3)
        text += std::string(700, 'x'); // some long clippings, cut in pages
    return text;
}

// One history of n records per size, written once: every tenth an image, every tenth a file,
// one in twenty a favourite, one in twenty-five tagged.
const test::TempDir& history(int n) {
    static std::map<int, std::unique_ptr<test::TempDir>> folders;
    auto& folder = folders[n];
    if (folder)
        return *folder;
    folder = std::make_unique<test::TempDir>();
    SQLiteHistoryDatabase db(*folder / "history.sqlite3");
    (void)db.open();
    CustomTag tag{Uuid::generate(), "Work", Date{start}};
    db.insertFolder(tag);
    std::vector<ClipboardItem> records;
    records.reserve(n);
    for (int i = 0; i < n; ++i) {
        ClipboardItem r;
        r.id = Uuid::generate();
        r.createdAt = Date{start + i};
        r.sourceBundleID = "com.example.app" + std::to_string(i % 7);
        r.sourceAppName = "App " + std::to_string(i % 7);
        if (i % 10 == 1) {
            r.kind = ItemKind::image;
            r.imageFilename = r.id.toString() + ".png";
            r.fileSize = 1000 + i;
        } else if (i % 10 == 2) {
            r.kind = ItemKind::file;
            r.filePath = "/home/user/docs/file" + std::to_string(i) + ".txt";
            r.fileName = "file" + std::to_string(i) + ".txt";
        } else {
            r.text = seededText(i);
        }
        r.isFavorite = i % 20 == 5;
        if (i % 25 == 4)
            r.folderID = tag.id;
        records.push_back(std::move(r));
    }
    db.insertBatch(records);
    return *folder;
}

struct Opened {
    explicit Opened(int n) : store(history(n).path(), HistoryStore::noLimit, executor, clock) {
        store.load();
    }
    FakeClock clock{Date{start + 1e7}};
    ManualExecutor executor{&clock};
    HistoryStore store;
};

void openToFirstWindow(benchmark::State& state) {
    const auto& folder = history(static_cast<int>(state.range(0)));
    FakeClock clock;
    ManualExecutor executor(&clock);
    for (auto _ : state) {
        HistoryStore store(folder.path(), HistoryStore::noLimit, executor, clock);
        store.load();
        benchmark::DoNotOptimize(store.items.get().data());
    }
}

void addNewText(benchmark::State& state) {
    Opened opened(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        opened.clock.advance(1);
        opened.store.addText("fresh text " + std::to_string(i++), "com.bench", "Bench");
    }
}

// Two texts of the window taking turns at the top: each call moves the other one up.
void addDuplicateInWindow(benchmark::State& state) {
    Opened opened(static_cast<int>(state.range(0)));
    const std::string texts[] = {"duplicate a", "duplicate b"};
    opened.store.addText(texts[0], "com.bench", "Bench");
    opened.store.addText(texts[1], "com.bench", "Bench");
    int i = 0;
    for (auto _ : state) {
        opened.clock.advance(1);
        opened.store.addText(texts[i++ % 2], "com.bench", "Bench");
    }
}

// A text of an old record, found in the database and brought back into the window.
void addDuplicateOutsideWindow(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Opened opened(n);
    int i = 0;
    for (auto _ : state) {
        int old = (i++ * 10) % (n / 2); // records i % 10 == 0 are texts
        opened.clock.advance(1);
        opened.store.addText(seededText(old), "com.bench", "Bench");
    }
}

// Each round drops the filter cache first (untimed), so every call reads its page.
template <typename Call> void firstPage(benchmark::State& state, Call call) {
    Opened opened(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        opened.store.resetToInitialPage();
        state.ResumeTiming();
        benchmark::DoNotOptimize(call(opened.store).size());
    }
}

void searchFirstPage(benchmark::State& state) {
    firstPage(
        state, [](HistoryStore & s) -> const auto& { return s.search("NEEDLE"); });
}

void searchWithoutMatch(benchmark::State& state) {
    firstPage(
        state, [](HistoryStore & s) -> const auto& { return s.search("no such text"); });
}

void categoryFirstPage(benchmark::State& state) {
    const auto category = static_cast<ItemCategory>(state.range(1));
    firstPage(
        state, [category](HistoryStore & s) -> const auto& { return s.filtered("", category); });
}

void countCategory(benchmark::State& state) {
    Opened opened(static_cast<int>(state.range(0)));
    const auto category = static_cast<ItemCategory>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(opened.store.count(std::nullopt, category));
}

// The selected tab's count as the popover takes it: stopped at what its text can show.
void countCategoryUpTo(benchmark::State& state) {
    Opened opened(static_cast<int>(state.range(0)));
    const auto category = static_cast<ItemCategory>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(opened.store.countUpTo(100, category));
}

// A 50 MB text copied into an empty history: the main thread's time in the call, then a small
// copy's, with the background's work (writing the row, copying the log into the file) left out
// of the timing and reported as background_ms.
void addFiftyMegabyteText(benchmark::State& state) {
    std::string large;
    while (large.size() < 50'000'000)
        large += "2026-12-14 12:00:00 worker " + std::to_string(large.size()) +
                 " finished a task in 12 ms\n";
    double background = 0;
    double small = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<test::TempDir>();
        FakeClock clock{Date{start}};
        ManualExecutor executor{&clock};
        auto store =
            std::make_unique<HistoryStore>(folder->path(), HistoryStore::noLimit, executor, clock);
        store->load();
        std::string text = large + std::to_string(state.iterations());
        state.ResumeTiming();
        store->addText(std::move(text), "org.gnome.Terminal", "Terminal");
        state.PauseTiming();
        const auto smallStart = std::chrono::steady_clock::now();
        store->addText("a small copy right after", "org.gnome.TextEditor", "Text Editor");
        small +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - smallStart)
                .count();
        const auto backgroundStart = std::chrono::steady_clock::now();
        executor.drain();
        background += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                backgroundStart)
                          .count();
        // The store's end and the folder's removal are not the copy's time.
        store.reset();
        folder.reset();
        state.ResumeTiming();
    }
    state.counters["small_after_ms"] = small / double(state.iterations());
    state.counters["background_ms"] = background / double(state.iterations());
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
}

// "All" without a query is the window itself, so only the counts take it.
void sizesAndCategories(benchmark::internal::Benchmark* b, bool withAll) {
    for (int n : {10'000, 100'000}) {
        for (auto c : {ItemCategory::all, ItemCategory::favorites, ItemCategory::images,
                       ItemCategory::files, ItemCategory::tags}) {
            if (withAll || c != ItemCategory::all)
                b->Args({n, static_cast<int>(c)});
        }
    }
    b->ArgNames({"items", "category"})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(openToFirstWindow)->Apply(sizes);
BENCHMARK(addFiftyMegabyteText)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(addNewText)->Apply(sizes);
BENCHMARK(addDuplicateInWindow)->Apply(sizes);
BENCHMARK(addDuplicateOutsideWindow)->Apply(sizes);
BENCHMARK(searchFirstPage)->Apply(sizes);
BENCHMARK(searchWithoutMatch)->Apply(sizes);
BENCHMARK(categoryFirstPage)->Apply([](auto* b) { sizesAndCategories(b, false); });
BENCHMARK(countCategory)->Apply([](auto* b) { sizesAndCategories(b, true); });
BENCHMARK(countCategoryUpTo)->Apply([](auto* b) { sizesAndCategories(b, true); });
