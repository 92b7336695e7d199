#include "core/model/ItemCategory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/storage/StorageScan.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

using namespace tandle;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t itemCount = 100'000;
constexpr int imageFiles = 5'000;

// A history folder as the store leaves it: a database of 100k items (every tenth an image
// record) with its log files, 5,000 image files of 8 KB, a link-preview cache folder and a
// hidden file. Built once.
struct Folder {
    test::TempDir dir;
    fs::path root = dir / "tandle";

    Folder() {
        fs::create_directories(root / "images");
        std::vector<ClipboardItem> items;
        items.reserve(itemCount);
        for (std::int64_t i = 0; i < itemCount; ++i) {
            ClipboardItem item;
            item.id = Uuid::generate();
            item.createdAt = Date{1.7e9 + double(i)};
            if (i % 10 == 0 && i / 10 < imageFiles) {
                item.kind = ItemKind::image;
                item.imageFilename = item.id.toString() + ".png";
                std::ofstream(root / "images" / *item.imageFilename, std::ios::binary)
                    << std::string(8192, '\x42');
            } else {
                item.text = "Clipping " + std::to_string(i) + " " + std::string(80, 'x');
            }
            items.push_back(std::move(item));
        }
        SQLiteHistoryDatabase db(root / "history.sqlite3");
        db.open();
        db.insertBatch(items);
        fs::create_directories(root / "LinkPreviews");
        std::ofstream(root / "LinkPreviews" / "cache.json") << "{}";
        std::ofstream(root / ".lock") << "1";
    }
};

Folder& folder() {
    static Folder built;
    return built;
}

// The background part of a refresh: the walk of the folder.
void scanFolder(benchmark::State& state) {
    Folder& f = folder();
    for (auto _ : state) {
        const StorageBreakdown result = scanStorageFolder(f.root, 0, 0, 0);
        if (result.imageCount != imageFiles)
            state.SkipWithError("wrong image count");
        benchmark::DoNotOptimize(result);
    }
}

// The parts of a refresh that stay on the main thread: the store's two counting queries, and
// the unprotected count that enables the clearing button (argument 0, 1, 2 in that order).
void countOnMainThread(benchmark::State& state) {
    Folder& f = folder();
    FakeClock clock;
    ManualExecutor executor(&clock);
    HistoryStore store(f.root, HistoryStore::noLimit, executor, clock);
    store.load();
    executor.drain();
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(store.totalCount());
            break;
        case 1:
            benchmark::DoNotOptimize(store.count(ItemKind::text, ItemCategory::all));
            break;
        default:
            benchmark::DoNotOptimize(store.unprotectedCount());
            break;
        }
    }
}

} // namespace

BENCHMARK(scanFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(countOnMainThread)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
