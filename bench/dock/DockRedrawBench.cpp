// The side dock's redraws as a user drives it, on a history of 200 texts: the selection moved
// down and back with the arrows, and the pointer passed over the rows. Each step is painted as
// the next frame would be. Besides the time, reports the rows and cards painted per step: a
// step changes the look of two of them. Offscreen, through the dock's own model and view, at
// the size the shell gives a dock on the right edge. Run by hand.
#include "app/presentation/RecordingServices.h"
#include "bench/OffscreenBenchmarks.h"
#include "core/support/ManualExecutor.h"
#include "support/ScriptedDialogs.h"
#include "tandle/dock/SidePanelCell.h"
#include "tandle/dock/SidePanelList.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/dock/SidePanelView.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/system/ThumbnailCache.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>

#include <memory>
#include <string>

using namespace tandle;

namespace {

constexpr double start = 1'600'000'000.0;
constexpr int historySize = 200;

// Counts the paint events of the dock's rows and cards.
struct CellPaints : QObject {
    std::int64_t count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<SidePanelCell*>(watched))
            ++count;
        return false;
    }
};

struct Scene {
    test::TempDir dir;
    std::unique_ptr<UserDefaults> defaults =
        UserDefaults::openFile(QString::fromStdString((dir / "settings.ini").string()));
    FakeClock clock{Date{start}};
    ManualExecutor executor{&clock};
    HistoryStore store{dir.path(), HistoryStore::noLimit, executor, clock};
    test::RecordingServices services = test::recordingOn(executor);
    test::ScriptedDialogs dialogs;
    ItemActions actions{
        store, *defaults, executor, {services, services, services, services, services, dialogs}};
    SidePanelModel model{store, *defaults, executor, actions, [](const ClipboardItem&) {}, [] {}};
    ThumbnailCache thumbnails;
    std::unique_ptr<SidePanelView> view;
    CellPaints paints;

    Scene() {
        store.load();
        for (int i = 0; i < historySize; ++i) {
            clock.advance(1);
            std::string text = "clip " + std::to_string(i) + " lorem ipsum dolor sit amet";
            if (i % 3 == 0)
                text += ", consectetur adipiscing elit, sed do eiusmod tempor incididunt";
            store.addText(text, std::nullopt, std::nullopt);
        }
        executor.drain();
        view = std::make_unique<SidePanelView>(
            model, SidePanelCellServices{executor, thumbnails, {}, {}, {}, {}});
        view->resize(340, 784);
        view->show();
        settle();
        qApp->installEventFilter(&paints);
    }
    ~Scene() { qApp->removeEventFilter(&paints); }
    // What the step left for later, and the frame it changed.
    void settle() {
        executor.runMain();
        QCoreApplication::processEvents();
    }
};

// Twelve rows down and twelve back up with the arrows, each move painted.
void moveSelection(benchmark::State& state) {
    Scene scene;
    const std::int64_t before = scene.paints.count;
    std::int64_t steps = 0;
    for (auto _ : state) {
        for (int i = 0; i < 24; ++i) {
            scene.model.moveSelection(i < 12 ? 1 : -1, false);
            scene.settle();
            ++steps;
        }
    }
    state.counters["cells_painted_per_move"] =
        double(scene.paints.count - before) / double(std::max<std::int64_t>(steps, 1));
}

// The pointer entering each of the first eight rows in turn, each hover painted.
void hoverRows(benchmark::State& state) {
    Scene scene;
    SidePanelList& list = scene.view->list();
    const std::int64_t before = scene.paints.count;
    std::int64_t steps = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            scene.model.handleHover(true, list.cell(i)->item().id);
            scene.settle();
            ++steps;
        }
    }
    state.counters["cells_painted_per_hover"] =
        double(scene.paints.count - before) / double(std::max<std::int64_t>(steps, 1));
}

BENCHMARK(moveSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(hoverRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tandle::bench::runOffscreenBenchmarks(argc, argv);
}
