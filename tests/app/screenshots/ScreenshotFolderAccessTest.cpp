/*
 * Checks how access to the screenshot folder is granted, stored, restored and used. A fake chooser
 * supplies the folder, the grant is saved in the defaults, and a second access object over the
 * same defaults plays the next launch. Only with a valid grant may files go to the trash or
 * background work run. The fake trash and the executor record or hold back what they are given, so
 * the tests decide when each step happens and see what was asked for.
 */
#include "tandle/system/ScreenshotFolderAccess.h"
#include "support/QtTestRegistry.h"

#include "ScreenshotFiles.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tests/support/FakeFolderChooser.h"
#include "tests/support/FakeTrash.h"
#include "tests/support/SettingsFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace tandle;
namespace fs = std::filesystem;

namespace {

const QString bookmarkKey = QString::fromLatin1(defaults::screenshotFolderBookmark);

using test::pathOf;

// Creates the missing parent folders first, because an ofstream cannot create them and would fail
// without a sound.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Puts the screenshot folder in a temporary home and shares one set of defaults, chooser, trash
// and executor between all access objects of a test.
struct ScreenshotFolderAccessFixture : test::SettingsFixture {
    test::FakeFolderChooser chooser;
    test::FakeTrash trash;
    fs::path shots = dir / "home" / "Shots";

    ScreenshotFolderAccessFixture() {
        fs::create_directories(shots);
        // The chooser's start folder comes from the desktop's folders of this home.
        qputenv("HOME", (dir / "home").c_str());
        // Keeps the user's own desktop folder settings out of the test, which could otherwise name
        // other folders.
        qputenv("XDG_CONFIG_HOME", (dir / "config").c_str());
    }

    // Each call makes a new object over the same defaults, so a second call acts like a restart of
    // the program.
    std::unique_ptr<ScreenshotFolderAccess> open() {
        return std::make_unique<ScreenshotFolderAccess>(*defaults, chooser, trash, executor);
    }

    // Gives an object that already has access to the Shots folder, or null if choosing it failed.
    // The chooser's answer stays set for later calls.
    std::unique_ptr<ScreenshotFolderAccess> granted() {
        auto access = open();
        chooser.answer = pathOf(shots);
        if (!access->chooseFolder())
            return nullptr;
        return access;
    }
};

} // namespace

Q_DECLARE_METATYPE(tandle::Trash::Result)

class ScreenshotFolderAccessTest : public QObject {
    Q_OBJECT

private slots:
    void firstLaunchHasNoAccessAndTrashesNothing() {
        ScreenshotFolderAccessFixture f;
        touch(f.shots / "Screenshot 1.png");
        auto access = f.open();
        QVERIFY(!access->hasAccess.get());
        QVERIFY(!access->folder());
        // The file exists, so the refusal can only come from the missing grant, and the request
        // must not even reach the trash.
        QVERIFY(!access->trashScreenshot(pathOf(f.shots / "Screenshot 1.png")));
        QVERIFY(f.trash.requested.isEmpty());
        QVERIFY(fs::exists(f.shots / "Screenshot 1.png"));
    }

    void chosenFolderIsStoredAndRestoredAtTheNextLaunch() {
        ScreenshotFolderAccessFixture f;
        auto access = f.granted();
        QVERIFY(access);
        QVERIFY(access->hasAccess.get());
        QCOMPARE(access->folder().value_or(QString()), pathOf(f.shots));
        const QJsonObject stored = QJsonDocument::fromJson(f.defaults->data(bookmarkKey)).object();
        QCOMPARE(stored.value("path").toString(), pathOf(f.shots));
        // The inode is stored beside the path, which is how a different folder at the same path
        // can be told apart later. It is kept as a string; toString on a JSON number would give an
        // empty one.
        QVERIFY(!stored.value("inode").toString().isEmpty());

        auto next = f.open();
        QVERIFY(next->hasAccess.get());
        QCOMPARE(next->folder().value_or(QString()), pathOf(f.shots));
    }

    // Each row spoils the grant in its own way between two launches, and all must end the same: no
    // access, no folder and no stored key.
    void staleGrantIsRemovedAndReportsNoAccess_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("folder vanished") << "remove";
        QTest::newRow("another folder in its place") << "replace";
        QTest::newRow("a file in its place") << "file";
        QTest::newRow("unreadable bookmark") << "garbage";
    }
    void staleGrantIsRemovedAndReportsNoAccess() {
        QFETCH(QString, change);
        ScreenshotFolderAccessFixture f;
        // The returned object is destroyed at once; what matters is the grant it left in the
        // defaults.
        QVERIFY(f.granted());
        // The old folder is kept aside so that the new one cannot reuse its inode.
        if (change == "replace") {
            fs::rename(f.shots, f.dir / "home" / "Shots renamed");
            fs::create_directories(f.shots);
        } else if (change != "garbage") {
            // Shared by two rows: "remove" stops here, while "file" goes on to put a plain file at
            // the same path.
            fs::remove_all(f.shots);
        }
        if (change == "file")
            touch(f.shots);
        // The folder is still in place for this row, so only the stored bytes can be the reason
        // for refusing it.
        if (change == "garbage")
            f.defaults->set(bookmarkKey, QByteArray("\x01not a grant"));

        auto access = f.open();
        QVERIFY(!access->hasAccess.get());
        QVERIFY(!access->folder());
        QVERIFY(!f.defaults->contains(bookmarkKey));
    }

    // The same object stays alive here, unlike in the test above: access that was valid when
    // granted has to be dropped when the bookmark is checked again.
    void restoreBookmarkSeesAFolderThatVanishedMeanwhile() {
        ScreenshotFolderAccessFixture f;
        auto access = f.granted();
        fs::remove_all(f.shots);
        access->restoreBookmark();
        QVERIFY(!access->hasAccess.get());
        QVERIFY(!access->trashScreenshot(pathOf(f.shots / "Screenshot 1.png")));
    }

    void cancelledChooserKeepsTheEarlierAccess() {
        ScreenshotFolderAccessFixture f;
        auto access = f.granted();
        const QByteArray before = f.defaults->data(bookmarkKey);
        // A chooser without an answer stands for the user cancelling.
        f.chooser.answer.reset();
        QVERIFY(!access->chooseFolder());
        QVERIFY(access->hasAccess.get());
        QCOMPARE(access->folder().value_or(QString()), pathOf(f.shots));
        // The stored bytes must be identical, so cancelling neither clears nor rewrites the
        // earlier grant.
        QCOMPARE(f.defaults->data(bookmarkKey), before);
    }

    // The user did choose something, but the folder does not exist, so the call reports failure
    // and leaves no half-made grant behind.
    void folderThatCannotBeRecordedStoresNothing() {
        ScreenshotFolderAccessFixture f;
        auto access = f.open();
        f.chooser.answer = pathOf(f.dir / "no such folder");
        QVERIFY(!access->chooseFolder());
        QVERIFY(!access->hasAccess.get());
        QVERIFY(!f.defaults->contains(bookmarkKey));
    }

    // The rows give the order of preference for the start folder: Pictures/Screenshots, then
    // Pictures, then Desktop, and none if all are missing. The first two rows also have a Desktop,
    // which must lose.
    void chooserShowsPromptMessageAndTheScreenshotFolder_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pictures/screenshots")
            << QStringList{"Pictures/Screenshots", "Desktop"} << "Pictures/Screenshots";
        QTest::newRow("pictures only") << QStringList{"Pictures", "Desktop"} << "Pictures";
        QTest::newRow("desktop only") << QStringList{"Desktop"} << "Desktop";
        QTest::newRow("none") << QStringList{} << "";
    }
    void chooserShowsPromptMessageAndTheScreenshotFolder() {
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        ScreenshotFolderAccessFixture f;
        for (const QString& folder : folders)
            fs::create_directories(f.dir / "home" / folder.toStdString());
        auto access = f.open();
        // The result is ignored; only the request that reached the chooser matters here.
        access->chooseFolder();
        QCOMPARE(f.chooser.requests.size(), 1);
        const FolderChooserRequest& request = f.chooser.requests.front();
        QCOMPARE(request.prompt, "Grant Access");
        QCOMPARE(request.message, "Choose the folder your screenshots are saved to (usually "
                                  "~/Pictures/Screenshots).");
        if (expected.isEmpty())
            QVERIFY(!request.startFolder);
        else
            QCOMPARE(request.startFolder.value_or(QString()),
                     pathOf(f.dir / "home" / expected.toStdString()));
    }

    // The refused rows each get round a simple comparison of path beginnings, or name something
    // that is not a file in the folder.
    void trashTakesOnlyFilesInsideTheGrantedFolder_data() {
        QTest::addColumn<QString>("path"); // relative to the temp folder
        QTest::addColumn<bool>("allowed");
        QTest::newRow("screenshot") << "home/Shots/Screenshot 1.png" << true;
        QTest::newRow("in a subfolder") << "home/Shots/old/Screenshot 2.png" << true;
        QTest::newRow("non-latin name") << "home/Shots/スクリーンショット 😀.png" << true;
        QTest::newRow("outside") << "elsewhere/Screenshot 3.png" << false;
        // The text starts with the granted folder, but the path resolves to home/Screenshot 4.png,
        // one level above it.
        QTest::newRow("dot-dot escape") << "home/Shots/../Screenshot 4.png" << false;
        QTest::newRow("through a link out") << "home/Shots/link/Screenshot 5.png" << false;
        // "home/Shots2" begins with the letters of "home/Shots", so the comparison has to stop at
        // a path separator.
        QTest::newRow("sibling with the same prefix") << "home/Shots2/Screenshot 6.png" << false;
        QTest::newRow("the folder itself") << "home/Shots" << false;
        QTest::newRow("a folder inside") << "home/Shots/old" << false;
    }
    void trashTakesOnlyFilesInsideTheGrantedFolder() {
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        ScreenshotFolderAccessFixture f;
        touch(f.shots / "Screenshot 1.png");
        touch(f.shots / "old" / "Screenshot 2.png");
        touch(f.shots / "スクリーンショット 😀.png");
        touch(f.dir / "elsewhere" / "Screenshot 3.png");
        touch(f.dir / "home" / "Screenshot 4.png");
        touch(f.dir / "elsewhere" / "Screenshot 5.png");
        touch(f.dir / "home" / "Shots2" / "Screenshot 6.png");
        // Makes home/Shots/link lead to elsewhere, so Screenshot 5.png looks as if it were inside
        // but really lies outside.
        fs::create_directory_symlink(f.dir / "elsewhere", f.shots / "link");
        auto access = f.granted();

        const QString full = pathOf(f.dir.path()) + "/" + path;
        QCOMPARE(access->trashScreenshot(full), allowed);
        QCOMPARE(f.trash.requested.size(), allowed ? 1 : 0);
        // Holds for allowed rows too: the fake trash only notes the request, and the access object
        // must not delete the file itself.
        QVERIFY(fs::exists(full.toStdString()));
    }

    void trashScreenshotReportsTheTrashsAnswer_data() {
        QTest::addColumn<Trash::Result>("result");
        QTest::addColumn<bool>("expected");
        QTest::newRow("trashed") << Trash::Result::trashed << true;
        // A file that has already disappeared counts as success, since the wanted state is
        // reached.
        QTest::newRow("already gone") << Trash::Result::alreadyGone << true;
        QTest::newRow("failed") << Trash::Result::failed << false;
    }
    void trashScreenshotReportsTheTrashsAnswer() {
        QFETCH(Trash::Result, result);
        QFETCH(bool, expected);
        ScreenshotFolderAccessFixture f;
        auto access = f.granted();
        f.trash.result = result;
        // This file is never created, yet the request must still be passed on, because it is the
        // trash that reports a file as already gone.
        const QString path = pathOf(f.shots / "Screenshot 1.png");
        QCOMPARE(access->trashScreenshot(path), expected);
        QCOMPARE(f.trash.requested, QStringList{path});
    }

    void folderAccessWorkRunsInTheBackgroundAndReturnsOnTheMainQueue() {
        ScreenshotFolderAccessFixture f;
        auto access = f.granted();
        // The outer optional tells whether the callback has run, the inner one whether there was a
        // result, so "not yet called" and "called with nothing" stay distinct.
        std::optional<std::optional<int>> result;
        access->withFolderAccess<int>([] { return 42; },
                                      [&](std::optional<int> value) { result = value; });
        QVERIFY(!result);
        QCOMPARE(f.executor.runBackground(), std::size_t(1));
        // The work is done by now, but its result has to wait for the main queue instead of
        // arriving on the background side.
        QVERIFY(!result);
        f.executor.runMain();
        QCOMPARE(result, std::optional<int>(42));
    }

    // The callback must still be called, with an empty value, so that a caller waiting for an
    // answer gets one.
    void folderAccessWithoutAFolderGivesNothingAndRunsNoWork() {
        ScreenshotFolderAccessFixture f;
        auto access = f.open();
        bool ran = false;
        std::optional<std::optional<int>> result;
        access->withFolderAccess<int>(
            [&] {
                ran = true;
                return 1;
            },
            [&](std::optional<int> value) { result = value; });
        f.executor.drain();
        QVERIFY(!ran);
        // An outer optional that is set around an empty inner one: the callback ran and was given
        // nothing.
        QCOMPARE(result, std::optional<std::optional<int>>(std::optional<int>()));
    }
};

TANDLE_QTEST_GUILESS_MAIN(ScreenshotFolderAccessTest);
#include "ScreenshotFolderAccessTest.moc"
