// The spotlight panel's filter path at 10k and 100k items: a change of the query (after its
// 0.1 s wait) or of the category refilters through the store, the list model takes the new
// rows and the rows in view are painted. Offscreen, through the real model, controller and
// view. Run by hand.
#include "app/presentation/RecordingServices.h"
#include "bench/OffscreenBenchmarks.h"
#include "core/paste/PasteStack.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/support/ManualExecutor.h"
#include "support/ScriptedDialogs.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/spotlight/SpotlightHUDController.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/system/ThumbnailCache.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <map>
#include <memory>
#include <string>

using namespace tandle;

namespace {

constexpr double start = 1'600'000'000.0;

// One history of n records per size, written once: every tenth an image, every tenth a file,
// 1% of the texts holding "needle", one in twenty a favourite.
const test::TempDir& history(int n) {
    static std::map<int, std::unique_ptr<test::TempDir>> folders;
    auto& folder = folders[n];
    if (folder)
        return *folder;
    folder = std::make_unique<test::TempDir>();
    SQLiteHistoryDatabase db(*folder / "history.sqlite3");
    (void)db.open();
    std::vector<ClipboardItem> records;
    records.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        ClipboardItem r;
        r.id = Uuid::generate();
        r.createdAt = Date{start + i};
        r.sourceBundleID = "com.example.app" + std::to_string(i % 7);
        r.sourceAppName = "App " + std::to_string(i % 7);
        if (i % 10 == 1) {
            r.kind = ItemKind::image;
            r.imageFilename = r.id.toString() + ".png";
        } else if (i % 10 == 2) {
            r.kind = ItemKind::file;
            r.filePath = "/home/user/docs/file" + std::to_string(i) + ".txt";
            r.fileName = "file" + std::to_string(i) + ".txt";
        } else {
            r.text = "clip " + std::to_string(i) + " lorem ipsum #3366FF dolor sit amet" +
                     (i % 100 == 7 ? " needle" : "");
        }
        r.isFavorite = i % 20 == 5;
        records.push_back(std::move(r));
    }
    db.insertBatch(records);
    return *folder;
}

struct Scene {
    test::TempDir settingsDir;
    std::unique_ptr<UserDefaults> defaults =
        UserDefaults::openFile(QString::fromStdString((settingsDir / "settings.ini").string()));
    FakeClock clock{Date{start + 1e7}};
    ManualExecutor executor{&clock};
    HistoryStore store;
    PasteStack pasteStack;
    test::RecordingServices services = test::recordingOn(executor);
    test::ScriptedDialogs dialogs;
    ItemActions actions{
        store, *defaults, executor, {services, services, services, services, services, dialogs}};
    SpotlightHUDModel model{store, pasteStack, *defaults, actions, {}, {}};
    SpotlightHUDController controller{model, store, executor};
    ThumbnailCache thumbnails;
    std::unique_ptr<SpotlightHUDView> view;

    explicit Scene(int n) : store(history(n).path(), HistoryStore::noLimit, executor, clock) {
        store.load();
        SpotlightResultList::Sources sources;
        sources.now = [this] { return clock.now(); };
        view = std::make_unique<SpotlightHUDView>(model, controller, thumbnails, sources);
        view->show();
        settle();
    }
    void settle() {
        executor.drain();
        QCoreApplication::processEvents();
    }
    // The rows in view painted now, as the next frame would.
    void paint() { view->resultList().viewport()->repaint(); }
};

// Typing a query that 1% of the texts hold, then one that matches many: each turn changes the
// query, so the store's cache of the last filter never answers.
void typeQuery(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        const std::string query = turn++ % 2 ? "needle" : "lorem ipsum";
        scene.model.update([&query](SpotlightHUDState& s) { s.searchQuery = query; });
        scene.executor.advance(SpotlightHUDController::searchDebounce);
        scene.paint();
        benchmark::DoNotOptimize(scene.model.state().displayedItems.size());
    }
}

// Choosing the Images chip, then the Files chip, in turn.
void chooseCategory(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        scene.model.selectCategory(turn++ % 2 ? ItemCategory::images : ItemCategory::files);
        scene.paint();
        benchmark::DoNotOptimize(scene.model.state().displayedItems.size());
    }
}

// Scrolling to the end of the listed rows: the next page is asked for and painted.
void pageIn(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        scene.view->resultList().scrollToBottom();
        scene.settle();
        scene.paint();
        state.PauseTiming();
        benchmark::DoNotOptimize(scene.model.state().displayedItems.size());
        scene.store.resetToInitialPage();
        scene.settle();
        scene.view->resultList().scrollToTop();
        state.ResumeTiming();
    }
}

BENCHMARK(typeQuery)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(chooseCategory)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(pageIn)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tandle::bench::runOffscreenBenchmarks(argc, argv);
}
