/*
 * Makes real changes on disk and checks which of them the folder watch reports. The fixture
 * collects finished file names in order and counts lost events through the two callbacks.
 * Notifications arrive through the event loop, so the tests wait with the QTRY macros after
 * changing files. Exact list comparisons also show that nothing unwanted was reported before the
 * expected names.
 */
#include "tandle/platform/InotifyFolderWatch.h"
#include "support/QtTestRegistry.h"

#include "tests/app/screenshots/ScreenshotFiles.h"
#include "tests/support/TempDir.h"

#include <QtTest>

#include <filesystem>

using namespace tandle;
using test::pathOf;
namespace fs = std::filesystem;

namespace {

// The members build on each other: dir comes first because folder is a path inside it. The
// callbacks are set before a test calls start, so no event can come too early for them.
struct InotifyFolderWatchFixture {
    test::TempDir dir;
    fs::path folder = dir / "watched";
    InotifyFolderWatch watch;
    QStringList completed;
    int lost = 0;

    InotifyFolderWatchFixture() {
        fs::create_directories(folder / "sub");
        watch.onFileCompleted = [this](const QString& name) { completed.append(name); };
        watch.onEventsLost = [this] { ++lost; };
    }
};

} // namespace

class InotifyFolderWatchTest : public QObject {
    Q_OBJECT

private slots:
    // Covers both ways a file can be finished: closed after writing, or renamed into the folder
    // complete.
    void reportsFilesClosedAfterWritingOrMovedIn() {
        InotifyFolderWatchFixture f;
        QVERIFY(f.watch.start(pathOf(f.folder)));
        QVERIFY(f.watch.isWatching());

        QFile open(pathOf(f.folder / "still writing.png"));
        QVERIFY(open.open(QIODevice::WriteOnly));
        open.write("half");
        open.flush(); // written but not closed: not finished yet
        // Written outside the watched folder, so only the rename on the next line can produce the
        // report.
        QVERIFY(test::writeFile(f.dir / "elsewhere.png", "x"));
        fs::rename(f.dir / "elsewhere.png", f.folder / "moved in 📸.png");
        // Neither a file in a subfolder nor a new folder may be reported; the exact list below
        // would show either one.
        QVERIFY(test::writeFile(f.folder / "sub" / "nested.png", "x"));
        fs::create_directory(f.folder / "new folder");
        QVERIFY(test::writeFile(f.folder / "written.png", "x"));

        QTRY_COMPARE(f.completed, (QStringList{"moved in 📸.png", "written.png"}));
        // Closing is what finishes the first file, so it is reported last although it was created
        // first.
        open.close();
        QTRY_COMPARE(f.completed.size(), 3);
        QCOMPARE(f.completed.last(), "still writing.png");
        QCOMPARE(f.lost, 0);
    }

    // Both a path that does not exist and a path that is a plain file must be refused.
    void missingFolderCannotBeWatched() {
        InotifyFolderWatchFixture f;
        QVERIFY(!f.watch.start(pathOf(f.dir / "missing")));
        QVERIFY(!f.watch.isWatching());
        QVERIFY(test::writeFile(f.dir / "a file", "x"));
        QVERIFY(!f.watch.start(pathOf(f.dir / "a file")));
        QVERIFY(f.watch.start(pathOf(f.folder))); // a failed start leaves it free to try again
    }

    void startingOnAnotherFolderMovesTheWatch() {
        InotifyFolderWatchFixture f;
        const fs::path second = f.dir / "second";
        fs::create_directories(second);
        QVERIFY(f.watch.start(pathOf(f.folder)));
        QVERIFY(f.watch.start(pathOf(second)));
        QVERIFY(f.watch.isWatching());
        // Written before the file in the new folder, so a watch still active on the old one would
        // put this name in the list too.
        QVERIFY(test::writeFile(f.folder / "left behind.png", "x"));
        QVERIFY(test::writeFile(second / "new place.png", "x"));
        QTRY_COMPARE(f.completed, QStringList{"new place.png"});
        // A folder that cannot be watched leaves the current one in place.
        QVERIFY(!f.watch.start(pathOf(f.dir / "missing")));
        QVERIFY(test::writeFile(second / "still here.png", "x"));
        QTRY_COMPARE(f.completed, (QStringList{"new place.png", "still here.png"}));
    }

    // Nobody calls a stop method here: the watch has to notice by itself that its folder is gone,
    // and deleting the contents must not count as finished files.
    void removedFolderEndsTheWatch() {
        InotifyFolderWatchFixture f;
        QVERIFY(f.watch.start(pathOf(f.folder)));
        fs::remove_all(f.folder);
        QTRY_VERIFY(!f.watch.isWatching());
        QVERIFY(f.completed.isEmpty());
    }
};

TANDLE_QTEST_GUILESS_MAIN(InotifyFolderWatchTest);
#include "InotifyFolderWatchTest.moc"
