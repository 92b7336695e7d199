/*
 * Drives the running program from outside, with xclip and xdotool acting as the user. The test
 * copies a text, polls the program's SQLite history until an item is there, then compares the
 * visible window ids around two presses of the same shortcut. The baseline ids must be taken
 * before the first press, since both checks are measured against them.
 */
#include "support/QtTestRegistry.h"
#include "x11/platform/X11TestMain.h"
#include "x11/program/TandleProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <sqlite3.h>

#include <fstream>

using namespace tandle::test;

namespace {

// Whether the program's history has recorded at least one item; false while the file is busy.
bool historyHasItems(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    bool any = false;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM items", -1, &statement, nullptr) ==
            SQLITE_OK)
            any = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) > 0;
        // Must come before the close, as sqlite3_close refuses a connection with an unfinalized
        // statement; null after a failed prepare is fine.
        sqlite3_finalize(statement);
    }
    // A failed open can still hand back a handle, so this runs on both paths.
    sqlite3_close(db);
    return any;
}

int pressSummonShortcut() {
    return QProcess::execute("xdotool", {"key", "ctrl+b"});
}

} // namespace

// The whole program with a tray host: the summon shortcut shows the popover with the history
// and the same shortcut hides it again.
class TandlePopoverX11Test : public QObject {
    Q_OBJECT
private slots:
    void summonShortcutShowsAndHidesThePopover() {
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        const auto& home = tandle.home;

        // The temporary stream closes when this statement ends, so xclip finds the whole text.
        std::ofstream(home / "copy.txt", std::ios::binary) << "Kept for the popover: שלום 🌱";
        QCOMPARE(QProcess::execute("xclip", {"-selection", "clipboard", "-i",
                                             QString::fromStdString((home / "copy.txt").string())}),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(historyHasItems(tandle.database), 5000);

        const QSet<QString> before = visibleWindows(tandle.processId());
        QCOMPARE(pressSummonShortcut(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(tandle.processId()).size() > before.size(), 10000);

        QCOMPARE(pressSummonShortcut(), 0);
        // Compares ids, not counts: if {A} became {A, B}, only {A} passes, not {B}.
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(tandle.processId()), before, 10000);
        QCOMPARE(tandle.state(), QProcess::Running);
    }
};

static int runTandlePopoverX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QCoreApplication, TandlePopoverX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandlePopoverX11Test, runTandlePopoverX11Test);

#include "TandlePopoverX11Test.moc"
