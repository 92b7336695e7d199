#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

using namespace tandle;

namespace {

constexpr double firstCopyTime = 1'600'000'000.0;
constexpr std::size_t megabyte = 1024 * 1024;

void writeFile(const std::filesystem::path& path, const ImageData& data) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
}

// 1 MB of image bytes that differ from the others of their kind only at `at`.
ImageData imageBytes(int seed, std::size_t at) {
    ImageData bytes(megabyte);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
    bytes[at] = static_cast<std::uint8_t>(seed);
    bytes[at - 1] = static_cast<std::uint8_t>(seed >> 8);
    return bytes;
}

// A store whose history holds 100 images of exactly 1 MB, all candidates for 1 MB data. They
// differ from one another (and from the data added) either near the start or in the last bytes,
// where every candidate must be read whole.
struct SameSizeImages {
    explicit SameSizeImages(std::size_t differAt) : differAt(differAt) {
        SQLiteHistoryDatabase db(folder / "history.sqlite3");
        (void)db.open();
        std::filesystem::create_directories(folder / "images");
        std::vector<ClipboardItem> records;
        for (int i = 0; i < 100; ++i) {
            ClipboardItem r;
            r.id = Uuid::generate();
            r.kind = ItemKind::image;
            r.imageFilename = r.id.toString() + ".png";
            r.fileSize = static_cast<std::int64_t>(megabyte);
            r.createdAt = Date{firstCopyTime + i};
            writeFile(folder / "images" / *r.imageFilename, imageBytes(i, differAt));
            records.push_back(std::move(r));
        }
        db.insertBatch(records);
        db.close();
        store =
            std::make_unique<HistoryStore>(folder.path(), HistoryStore::noLimit, executor, clock);
        store->load();
    }
    std::size_t differAt;
    test::TempDir folder;
    FakeClock clock{Date{firstCopyTime + 1e6}};
    ManualExecutor executor{&clock};
    std::unique_ptr<HistoryStore> store;
};

std::size_t differenceAt(const benchmark::State& state) {
    return state.range(0) == 0 ? 64 : megabyte - 1;
}

// New data that equals none of the 100 candidates: all are compared, then the file is written
// and the record inserted. The new record is deleted again outside the timing.
void addImageWithoutDuplicate(benchmark::State& state) {
    SameSizeImages history(differenceAt(state));
    const auto data = imageBytes(1000, history.differAt);
    for (auto _ : state) {
        history.store->addImage(data, "com.bench", "Bench", std::nullopt, "100×100");
        state.PauseTiming();
        history.store->deleteItem(history.store->items.get().front());
        state.ResumeTiming();
    }
}

// The background import of the same data, run to its end by the executor.
void importImageWithoutDuplicate(benchmark::State& state) {
    SameSizeImages history(differenceAt(state));
    const auto data = imageBytes(1000, history.differAt);
    for (auto _ : state) {
        history.store->addImageInBackground(data, "com.bench", "Bench", std::nullopt, "100×100");
        history.executor.drain();
        state.PauseTiming();
        history.store->deleteItem(history.store->items.get().front());
        state.ResumeTiming();
    }
}

// The comparison alone, as it runs in the background: 100 candidates, no match.
void compareSameSizeCandidates(benchmark::State& state) {
    SameSizeImages history(differenceAt(state));
    std::vector<ImageCandidate> candidates;
    for (const auto& entry : std::filesystem::directory_iterator(history.folder / "images"))
        candidates.push_back({Uuid::generate(), entry.path(), std::int64_t(megabyte)});
    const auto data = imageBytes(1000, history.differAt);
    for (auto _ : state)
        benchmark::DoNotOptimize(firstMatchingImage(candidates, data));
    // Only files that differ at their end are read whole.
    if (history.differAt > megabyte / 2)
        state.SetBytesProcessed(state.iterations() * 100 * std::int64_t(megabyte));
}

// A history of n items one second apart, every tenth an image with a small file, one in twenty a
// favourite, one in twenty-five tagged; written once and copied for each destructive round.
const test::TempDir& pruneTemplate(int n) {
    static std::unique_ptr<test::TempDir> folder;
    if (folder)
        return *folder;
    folder = std::make_unique<test::TempDir>();
    SQLiteHistoryDatabase db(*folder / "history.sqlite3");
    (void)db.open();
    std::filesystem::create_directories(*folder / "images");
    CustomTag tag{Uuid::generate(), "Keep", Date{firstCopyTime}};
    db.insertFolder(tag);
    std::vector<ClipboardItem> records;
    const ImageData small(2000, 7);
    for (int i = 0; i < n; ++i) {
        ClipboardItem r;
        r.id = Uuid::generate();
        r.createdAt = Date{firstCopyTime + i};
        if (i % 10 == 1) {
            r.kind = ItemKind::image;
            r.imageFilename = r.id.toString() + ".png";
            r.fileSize = 2000;
            writeFile(*folder / "images" / *r.imageFilename, small);
        } else {
            r.text = "clip " + std::to_string(i) + " lorem ipsum dolor sit amet";
        }
        r.isFavorite = i % 20 == 5;
        if (i % 25 == 4)
            r.folderID = tag.id;
        records.push_back(std::move(r));
    }
    db.insertBatch(records);
    db.close();
    return *folder;
}

// Deletes the unprotected half of 100k items (the older half), with their image files.
void pruneOlderThanHalf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto& source = pruneTemplate(n);
    FakeClock clock{Date{firstCopyTime + n}};
    ManualExecutor executor(&clock);
    std::size_t removedFromWindow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<test::TempDir>();
        std::filesystem::copy(source.path(), copy->path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        auto store =
            std::make_unique<HistoryStore>(copy->path(), HistoryStore::noLimit, executor, clock);
        store->load();
        state.ResumeTiming();
        removedFromWindow = store->pruneOlderThan(n / 2.0).size();
        state.PauseTiming();
        store.reset();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["windowRemoved"] = static_cast<double>(removedFromWindow);
}

// The regular clean-up when nothing is old enough: the cost of asking on 100k items.
void pruneOlderThanNothingDue(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto copy = std::make_unique<test::TempDir>();
    std::filesystem::copy(pruneTemplate(n).path(), copy->path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    FakeClock clock{Date{firstCopyTime + n}};
    ManualExecutor executor(&clock);
    HistoryStore store(copy->path(), HistoryStore::noLimit, executor, clock);
    store.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.pruneOlderThan(2.0 * n).size());
}

void differences(benchmark::internal::Benchmark* b) {
    b->ArgName("differAtEnd")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(addImageWithoutDuplicate)->Apply(differences);
BENCHMARK(importImageWithoutDuplicate)->Apply(differences);
BENCHMARK(compareSameSizeCandidates)->Apply(differences);
BENCHMARK(pruneOlderThanHalf)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(pruneOlderThanNothingDue)->Arg(100'000)->Unit(benchmark::kMillisecond);
