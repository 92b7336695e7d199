/*
 * Follows a screenshot from the moment it is written to the item it becomes in the store. A write
 * raises a real inotify event, the watcher puts the path into ingesting() and queues an import on
 * the executor, and the test then runs that import with drain() and delayed retries with
 * advance(). A path moves to seen() once imported, or straight away if the folder held it when
 * watching began. Tests therefore wait for the path first and drain afterwards, since draining
 * takes a finished path out of ingesting() again.
 */
#include "tandle/system/ScreenshotWatcher.h"
#include "support/QtTestRegistry.h"

#include "tandle/platform/InotifyFolderWatch.h"
#include "tandle/system/ScreenshotFolderAccess.h"
#include "tests/app/screenshots/ScreenshotFiles.h"
#include "tests/support/FakeFolderChooser.h"
#include "tests/support/FakeTrash.h"
#include "tests/support/StoreFixture.h"

#include <QtTest>

#include <filesystem>

using namespace tandle;
using test::pathOf;
namespace fs = std::filesystem;

namespace {

// Shared by several tests; its 64 by 32 size is what the "64×32" check below relies on.
const QByteArray shotPng = test::imageBytes({64, 32}, "PNG");

// A watcher on a real store and a real inotify watch of a temp folder standing for the
// screenshot folder; every step the watcher queues waits for the test to run it.
struct ScreenshotWatcherFixture : test::StoreFixture {
    test::FakeFolderChooser chooser;
    test::FakeTrash trash;
    // The initialiser uses dir from the base fixture, which is complete before members of this
    // struct are set up.
    fs::path shots = dir / "Shots";
    std::unique_ptr<ScreenshotFolderAccess> access;
    InotifyFolderWatch watch;
    // Declared last so that it is destroyed first, before the watch and the folder access it was
    // built with.
    std::unique_ptr<ScreenshotWatcher> watcher;

    // The folder must exist before it can be granted or watched, and its "old" subfolder is needed
    // by the subfolder row further down. With granted set to false the watcher starts without
    // folder access, and a test can call grant() later.
    explicit ScreenshotWatcherFixture(bool granted = true) {
        fs::create_directories(shots / "old");
        store.load();
        access = std::make_unique<ScreenshotFolderAccess>(*defaults, chooser, trash, executor);
        if (granted)
            grant();
        watcher = std::make_unique<ScreenshotWatcher>(store, *access, watch, executor);
    }

    bool grant() {
        // The fake chooser has to hold its answer before chooseFolder() asks for it.
        chooser.answer = pathOf(shots);
        return access->chooseFolder();
    }

    QString shot(const QString& name) const { return pathOf(shots / name.toStdString()); }

    // Waits (bounded) until the watch has handed `path` to the watcher.
    bool waitForIngest(const QString& path) {
        // qWaitFor keeps processing events while it polls, which is what lets the inotify
        // notification arrive. It returns false after 5000 ms, so callers wrap it in QVERIFY. The
        // path must still be in ingesting() when polled, so call this before drain().
        return QTest::qWaitFor([&] { return watcher->ingesting().contains(path); }, 5000);
    }

    const std::vector<ClipboardItem>& items() const { return store.items.get(); }

    QByteArray storedBytes(const ClipboardItem& item) const {
        // An item without an image URL gives an empty path, which fails to open and yields empty
        // bytes, so the caller's comparison fails cleanly.
        QFile file(pathOf(store.imageURL(item).value_or(fs::path())));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

class ScreenshotWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void newScreenshotIsIngestedOnceWithItsPathAndPixelSize() {
        ScreenshotWatcherFixture f;
        // Written before watching starts, so it stands for old content: it ends up in seen() and
        // must not add to the import count below.
        QVERIFY(test::writeFile(f.shots / "Screenshot before launch.png", shotPng));
        f.watcher->startWatching();
        QVERIFY(f.watcher->ready());
        QVERIFY(f.watcher->seen().contains(f.shot("Screenshot before launch.png")));

        const QString path = f.shot("Screenshot from 2026-12-14 10-00-00.png");
        QVERIFY(test::writeFile(path.toStdString(), shotPng));
        QVERIFY(f.waitForIngest(path));
        // The writer opens and closes it again before the import has run.
        QVERIFY(test::writeFile(path.toStdString(), {}, true));
        // Events of one watch arrive in order. Once this second file shows up in ingesting(), the
        // repeated close of the first has been handled too, and the pending count can be checked
        // without a fixed delay.
        const QString marker = f.shot("Screenshot_20261214_100001.png");
        QVERIFY(test::writeFile(marker.toStdString(), test::imageBytes({8, 8}, "PNG")));
        QVERIFY(f.waitForIngest(marker));
        QCOMPARE(f.executor.pendingMain(), std::size_t(2)); // one import each, none twice
        f.executor.drain();

        QCOMPARE(f.items().size(), std::size_t(2));
        // The store lists the newest item first, so the earlier of the two imports is at the back.
        const ClipboardItem& item = f.items().back();
        QCOMPARE(item.kind, ItemKind::image);
        QCOMPARE(item.originalPath, path.toStdString());
        QCOMPARE(item.imagePixelSize, std::string("64×32"));
        QCOMPARE(item.sourceBundleID, std::string("com.apple.screencapture"));
        QCOMPARE(item.sourceAppName, std::string("Screenshot"));
        QCOMPARE(f.storedBytes(item), shotPng);
        QVERIFY(f.watcher->seen().contains(path));
        QVERIFY(f.watcher->ingesting().isEmpty());

        // Seen paths stay seen: a later look at the folder imports nothing.
        f.watcher->scanFolder(false);
        // The scan met three matching files: the one from before launch and the two imported ones.
        // None was queued, because their paths were in seen().
        QCOMPARE(f.executor.pendingMain(), std::size_t(0));
    }

    void fileWithAnotherNameIsIgnored_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("other name") << "holiday.png";
        QTest::newRow("lower-case prefix") << "screenshot 1.png";
        QTest::newRow("not a picture extension") << "Screenshot notes.txt";
        QTest::newRow("hidden") << ".Screenshot 2.png";
        // The name itself would match; what excludes it is the folder, as subfolders are not part
        // of the watch or the scan.
        QTest::newRow("in a subfolder") << "old/Screenshot 3.png";
        QTest::newRow("non-latin") << "صورة الشاشة 😀.png";
    }
    void fileWithAnotherNameIsIgnored() {
        QFETCH(QString, name);
        ScreenshotWatcherFixture f;
        f.watcher->startWatching();
        QVERIFY(test::writeFile(f.shot(name).toStdString(), shotPng));
        // Events arrive in order: once the marker is in, the other file has had its turn.
        const QString marker = f.shot("Screenshot marker.png");
        QVERIFY(test::writeFile(marker.toStdString(), shotPng));
        QVERIFY(f.waitForIngest(marker));
        // Comparing the whole set, instead of asking for one path, shows that the other file was
        // not taken in under some other spelling.
        QCOMPARE(f.watcher->ingesting(), QSet<QString>{marker});
        // The scan lists the folder itself instead of relying on events, so the name rule is
        // checked on this second route as well. The marker is still waiting for its import and
        // must not be queued again.
        f.watcher->scanFolder(false);
        QCOMPARE(f.watcher->ingesting(), QSet<QString>{marker});
        f.executor.drain();
        QCOMPARE(f.items().size(), std::size_t(1));
        QCOMPARE(f.items().front().originalPath, marker.toStdString());
    }

    void fileWrittenInTwoStepsIsIngestedOnceWhole_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("restAfterRetries");
        const QByteArray jpeg = test::imageBytes({200, 120}, "JPEG");
        // The rest arrives either once the watcher has given up, when a new event must start it
        // afresh, or while a delayed retry is still pending, when event and retry could both
        // import the same file.
        QTest::newRow("png, rest after the retries") << shotPng << true;
        QTest::newRow("png, rest between retries") << shotPng << false;
        QTest::newRow("jpeg, rest after the retries") << jpeg << true;
        QTest::newRow("jpeg, rest between retries") << jpeg << false;
    }
    void fileWrittenInTwoStepsIsIngestedOnceWhole() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, restAfterRetries);
        ScreenshotWatcherFixture f;
        f.watcher->startWatching();
        const QString path = f.shot("Screenshot 2026-12-14.png");
        // With an odd size the second part takes the extra byte: 101 bytes give 50 now and 51
        // later. Together first(half) and sliced(half) cover the data without gap or overlap.
        const qsizetype half = bytes.size() / 2;

        QVERIFY(test::writeFile(path.toStdString(), bytes.first(half)));
        QVERIFY(f.waitForIngest(path));
        // Runs the first attempt, which finds an incomplete picture and leaves a delayed retry
        // behind.
        f.executor.drain();
        QVERIFY(f.items().empty()); // half a picture is never stored
        if (restAfterRetries) {
            for (int retry = 1; retry <= ScreenshotWatcher::maxAttempt; ++retry)
                f.executor.advance(ScreenshotWatcher::retryDelay);
            QVERIFY(f.items().empty());
            QCOMPARE(f.executor.pendingDelayed(), std::size_t(0)); // given up until the next event
            QVERIFY(f.watcher->ingesting().isEmpty());
            // The path must stay out of seen() after giving up; otherwise the event for the
            // finished file would be ignored and the screenshot lost.
            QVERIFY(!f.watcher->seen().contains(path));
        }

        // The last argument appends, so the first half stays in place and the file becomes whole.
        QVERIFY(test::writeFile(path.toStdString(), bytes.sliced(half), true));
        QVERIFY(f.waitForIngest(path));
        f.executor.drain();
        f.executor.advance(1.0); // any retry still waiting finds the file seen
        QCOMPARE(f.items().size(), std::size_t(1));
        const QImage stored = QImage::fromData(f.storedBytes(f.items().front()));
        QCOMPARE(stored.size(), QImage::fromData(bytes).size());
        // A whole PNG is stored unchanged, so its bytes can be compared. A JPEG is converted, so
        // its bottom right pixel is compared instead, at (199, 119) in a 200 by 120 picture. A
        // half-decoded image would lack that part. The coordinates fit only the JPEG rows.
        if (bytes.startsWith("\x89PNG"))
            QCOMPARE(f.storedBytes(f.items().front()), bytes);
        else
            QCOMPARE(stored.pixel(199, 119), QImage::fromData(bytes).pixel(199, 119));
    }

    void unreadableFileIsTriedFiveTimesThenLeftUntilTheNextEvent() {
        ScreenshotWatcherFixture f;
        f.watcher->startWatching();
        const QString path = f.shot("Screenshot broken.png");
        QVERIFY(test::writeFile(path.toStdString(), "not a picture"));
        QVERIFY(f.waitForIngest(path));
        f.executor.drain();
        // Starts at 1 for the attempt that drain() has just run.
        int attempts = 1;
        // Ends only when no delayed step is left, so a watcher that rescheduled itself without
        // limit would keep this test from finishing.
        while (f.executor.pendingDelayed() > 0) {
            f.executor.advance(ScreenshotWatcher::retryDelay);
            ++attempts;
        }
        // maxAttempt counts the retries, not the tries: one immediate attempt plus maxAttempt
        // delayed ones.
        QCOMPARE(attempts, ScreenshotWatcher::maxAttempt + 1);
        QVERIFY(f.items().empty());
        QVERIFY(f.watcher->ingesting().isEmpty());
        QVERIFY(!f.watcher->seen().contains(path));
    }

    void grantAfterLaunchWatchesAndImportsWhatIsNew() {
        ScreenshotWatcherFixture f(false);
        QVERIFY(test::writeFile(f.shots / "Screenshot waiting.png", shotPng));
        f.watcher->startWatching();
        QVERIFY(f.watcher->seen().isEmpty()); // without access nothing is looked at
        QVERIFY(!f.watch.isWatching());

        // The grant, as the popover's banner and onboarding run it.
        QVERIFY(f.grant());
        // startWatching() ran without access and left nothing watched. These calls bring about
        // what it achieves when access exists from the start: a running watch, existing files
        // marked seen, and the ready state.
        f.watcher->startFolderWatch();
        f.watcher->scanFolder(true);
        f.watcher->setReady(true);
        QVERIFY(f.watch.isWatching());
        // What the folder held already is marked seen, not imported.
        QVERIFY(f.watcher->ingesting().isEmpty());
        QVERIFY(f.watcher->seen().contains(f.shot("Screenshot waiting.png")));

        const QString fresh = f.shot("Screenshot fresh.png");
        QVERIFY(test::writeFile(fresh.toStdString(), test::imageBytes({8, 8}, "PNG")));
        QVERIFY(f.waitForIngest(fresh));
        f.executor.drain();
        QCOMPARE(f.items().size(), std::size_t(1));
        QCOMPARE(f.items().front().originalPath, fresh.toStdString());
    }

    void aFolderChosenLaterIsWatchedFromThenOn() {
        ScreenshotWatcherFixture f;
        f.watcher->startWatching();
        QVERIFY(f.watch.isWatching());

        // The Cyrillic name with a space also checks that the path survives conversion between
        // QString and the file system.
        const fs::path other = f.dir / "Другие снимки";
        fs::create_directories(other);
        QVERIFY(test::writeFile(other / "Screenshot already there.png", shotPng));
        f.chooser.answer = pathOf(other);
        QVERIFY(f.access->chooseFolder());
        // Choosing a folder does not by itself move the watch in this test; it is started again
        // for the new folder, and the scan with true then marks the files already there as seen.
        f.watcher->startFolderWatch();
        f.watcher->scanFolder(true);
        QVERIFY(f.watcher->ingesting().isEmpty());

        // Built from the new folder, because shot() resolves names in the first one.
        const QString fresh = pathOf(other / "Screenshot new.png");
        QVERIFY(test::writeFile(fresh.toStdString(), test::imageBytes({8, 8}, "PNG")));
        QVERIFY(f.waitForIngest(fresh));
        f.executor.drain();
        QCOMPARE(f.items().size(), std::size_t(1));
        QCOMPARE(f.items().front().originalPath, fresh.toStdString());
    }

    void watcherGoneBeforeItsImportRunsLeavesTheStoreAlone() {
        ScreenshotWatcherFixture f;
        f.watcher->startWatching();
        const QString path = f.shot("Screenshot gone.png");
        QVERIFY(test::writeFile(path.toStdString(), shotPng));
        QVERIFY(f.waitForIngest(path));
        // The import is still queued at this point and drain() runs it after the watcher is
        // destroyed, so the queued step must notice that and do nothing. From here on f.watcher is
        // null and waitForIngest() must not be called.
        f.watcher.reset();
        f.executor.drain();
        QVERIFY(f.items().empty());
    }
};

// Pictures are decoded with QImage, which works without a QGuiApplication; a slot using QPixmap or
// widgets would need one.
TANDLE_QTEST_GUILESS_MAIN(ScreenshotWatcherTest);
#include "ScreenshotWatcherTest.moc"
