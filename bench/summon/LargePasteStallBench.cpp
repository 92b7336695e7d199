// The real program on a private X server, with a 20 MB text as the newest of 200 rows: the main
// thread's longest step (MainThreadProbe: the longest wait for an answer to a window manager's
// ping; beside it the main thread's own CPU time in that answer) while
//  - the text is chosen in the popover with Return and another client reads all of it from the
//    clipboard, as the application pasted into does (largeRowPasted);
//  - the same, and a third client copies a short text while the reader takes the 20 MB in
//    pieces (copyDuringLargePaste), or the stored text grown by a line, as a log copied again
//    (grownCopyDuringLargePaste).
// Images held on a full disk and written once it is freed are LargeItemFreezeBench's
// heldImagesWritten. The program runs pinned to one CPU as there (TANDLE_FREEZE_CPU; "none"
// leaves it on every CPU); TANDLE_SUMMON_PROGRAM runs another build of it. Run by hand on a
// Release build; never part of ctest.
#include "FreezeRun.h"
#include "SelectionReader.h"

#include "bench/store/SearchHistory.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <X11/keysym.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

using namespace tandle;
using namespace tandle::bench;

namespace {

constexpr std::size_t textBytes = 20'000'000;

// A home with 200 short texts and the 20 MB text as the newest row, written once; each run
// starts in a copy of it.
const std::filesystem::path& pristineHome() {
    static std::unique_ptr<test::TempDir> home;
    if (!home) {
        home = std::make_unique<test::TempDir>();
        writeSettings(home->path(), "popover");
        writeHistory(home->path(), 200, 1, textBytes);
    }
    return home->path();
}

void copyHome(const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(pristineHome(), to, std::filesystem::copy_options::recursive);
}

Window clipboardOwner(Display* display) {
    return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

// Return on the panel's first row, the 20 MB text; once the program owns the clipboard the
// reader asks for the text and takes it. With `copied`, another client copies that file's text
// once the first piece of the answer has come, and the run lasts until the program has
// recorded it.
void pasteLargeRow(benchmark::State& state, const std::string& name,
                   const std::optional<std::filesystem::path>& copied) {
    useXServer();
    pristineHome();
    for (auto _ : state) {
        test::TempDir work;
        const auto home = work / "home";
        copyHome(home);
        SummonSession session(home);
        const auto panel = launchAndShow(state, session);
        if (!panel)
            return;
        session.idle(2000);
        MainThreadProbe probe;
        probe.watchCpuOf(session.pid());
        const Window before = clipboardOwner(session.display());
        const std::int64_t rows = session.storedRows();
        SelectionReader reader;
        bool asked = false;
        bool copyMade = !copied;
        bool copyInTime = false;
        const double ms = probe.longestStepUntil(
            *panel, [&] { session.pressKey(XK_Return); },
            [&] {
                if (!asked) {
                    const Window owner = clipboardOwner(session.display());
                    asked = owner != None && owner != before && reader.ask();
                    return false;
                }
                reader.pump();
                if (!copyMade && (reader.takingPieces() || reader.finished())) {
                    copyMade = true;
                    copyInTime = !reader.finished();
                    if (!copyWithXclip("UTF8_STRING", *copied))
                        state.SkipWithError("xclip did not take the clipboard");
                }
                return copyMade && reader.finished() && (!copied || session.storedRows() > rows);
            },
            1000, 60000);
        report(state, name, ms, probe);
        if (reader.failed() || reader.bytes() < textBytes) {
            state.SkipWithError("the paste was not whole");
            return;
        }
        // A run whose copy came after the whole answer measures a plain paste.
        if (copied)
            state.counters["copies_while_pasting"] += copyInTime ? 1 : 0;
        state.SetIterationTime(std::max(ms, 0.0) / 1000);
        session.stop();
    }
}

void largeRowPasted(benchmark::State& state) {
    pasteLargeRow(state, "paste", std::nullopt);
}

void copyDuringLargePaste(benchmark::State& state) {
    test::TempDir work;
    const auto note = work / "note.txt";
    std::ofstream(note) << "A short note copied while a large paste is under way";
    pasteLargeRow(state, "paste_and_copy", note);
}

// The copy is the stored text grown by a line, as a log copied again: the history looks for it
// among the rows that begin as it does.
void grownCopyDuringLargePaste(benchmark::State& state) {
    test::TempDir work;
    const auto grown = work / "grown.txt";
    std::ofstream(grown) << logText(textBytes) << "0" // the stored text, as writeHistory makes it
                         << "one more line\n";
    pasteLargeRow(state, "paste_and_grown_copy", grown);
}

} // namespace

BENCHMARK(largeRowPasted)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(copyDuringLargePaste)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(grownCopyDuringLargePaste)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
