#include "core/model/ItemCategory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace tandle;

namespace {

// A history of `size` items, one a second, every tenth a long text; built once per size.
struct History {
    test::TempDir dir;
    std::unique_ptr<SQLiteHistoryDatabase> db;
    std::vector<ClipboardItem> items; // oldest first
};

History& history(std::int64_t size) {
    static std::map<std::int64_t, std::unique_ptr<History>> built;
    auto& slot = built[size];
    if (slot)
        return *slot;
    slot = std::make_unique<History>();
    slot->db = std::make_unique<SQLiteHistoryDatabase>(slot->dir / "history.sqlite3");
    slot->db->open();
    for (std::int64_t i = 0; i < size; ++i) {
        ClipboardItem item;
        item.id = Uuid::generate();
        item.text = "Clipping " + std::to_string(i) + " " + std::string(i % 10 ? 80 : 4000, 'x');
        item.createdAt = Date{1.7e9 + static_cast<double>(i)};
        item.sourceBundleID = i % 3 ? "org.gnome.TextEditor" : "firefox";
        slot->items.push_back(std::move(item));
    }
    slot->db->insertBatch(slot->items);
    return *slot;
}

void insertOne(benchmark::State& state) {
    auto& h = history(state.range(0));
    double at = 2e9;
    for (auto _ : state) {
        ClipboardItem item;
        item.id = Uuid::generate();
        item.text = "A new clipping of ordinary length, copied just now.";
        item.createdAt = Date{at += 1};
        h.db->insert(item);
    }
}

void firstPage(benchmark::State& state) {
    auto& h = history(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(h.db->fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all,
                                                 "", std::nullopt, std::nullopt));
}

// The page just older than an item 90% of the way down the history.
void deepPage(benchmark::State& state) {
    auto& h = history(state.range(0));
    const auto cursor = h.items[h.items.size() / 10];
    for (auto _ : state) {
        auto page = h.db->fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all, "", cursor,
                                    std::nullopt);
        benchmark::DoNotOptimize(page);
        if (page.size() != 30)
            state.SkipWithError("short page");
    }
}

} // namespace

// Pages first, so they read the history as built; the inserts then add to it.
BENCHMARK(firstPage)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(deepPage)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(insertOne)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
