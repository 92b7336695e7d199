/*
 * Moves real files to a freedesktop Trash and checks the three outcomes: trashed, already gone and
 * failed. The fixture points HOME and XDG_DATA_HOME into a temp folder, so the Trash appears under
 * its data path and the user's own stays untouched.
 */
#include "tandle/platform/TrashFreedesktop.h"
#include "support/QtTestRegistry.h"

#include "tests/app/screenshots/ScreenshotFiles.h"
#include "tests/support/TempDir.h"

#include <QtTest>

#include <filesystem>

using namespace tandle;
using test::pathOf;
namespace fs = std::filesystem;

namespace {

// A home of its own, so the Trash is a folder inside the temp folder on the same volume.
struct TrashFreedesktopFixture {
    // Must stay first: members are initialised in declaration order, and the paths below derive
    // from it.
    test::TempDir dir;
    fs::path home = dir / "home";
    fs::path data = home / ".local" / "share";
    TrashFreedesktop trash;

    // The trash member already exists when this body runs, so the tests rely on the environment
    // being read when moveToTrash is called.
    TrashFreedesktopFixture() {
        fs::create_directories(data);
        qputenv("HOME", home.c_str());
        qputenv("XDG_DATA_HOME", data.c_str());
    }
};

} // namespace

class TrashFreedesktopTest : public QObject {
    Q_OBJECT

private slots:
    void fileMovesIntoTheTrashWithItsRecord() {
        TrashFreedesktopFixture f;
        QVERIFY(test::writeFile(f.home / "Screenshot 1.png", "png"));
        QCOMPARE(f.trash.moveToTrash(pathOf(f.home / "Screenshot 1.png")), Trash::Result::trashed);
        QVERIFY(!fs::exists(f.home / "Screenshot 1.png"));
        QVERIFY(fs::exists(f.data / "Trash" / "files" / "Screenshot 1.png"));
        // The freedesktop layout pairs the moved file with a .trashinfo record of the same name.
        QVERIFY(fs::exists(f.data / "Trash" / "info" / "Screenshot 1.png.trashinfo"));
    }

    void fileAlreadyGoneCountsAsGone() {
        TrashFreedesktopFixture f;
        QCOMPARE(f.trash.moveToTrash(pathOf(f.home / "deleted.png")), Trash::Result::alreadyGone);
        // A missing parent folder gives the same result as a missing file.
        QCOMPARE(f.trash.moveToTrash(pathOf(f.home / "no folder" / "deleted.png")),
                 Trash::Result::alreadyGone);
    }

    void fileThatCannotBeMovedFailsAndStays() {
        TrashFreedesktopFixture f;
        // A file where the Trash folder should be: nothing can be moved into it.
        QVERIFY(test::writeFile(f.data / "Trash", "not a folder"));
        QVERIFY(test::writeFile(f.home / "Screenshot 2.png", "png"));
        QCOMPARE(f.trash.moveToTrash(pathOf(f.home / "Screenshot 2.png")), Trash::Result::failed);
        // A failed move must not cost the user the file.
        QVERIFY(fs::exists(f.home / "Screenshot 2.png"));
    }
};

TANDLE_QTEST_GUILESS_MAIN(TrashFreedesktopTest);
#include "TrashFreedesktopTest.moc"
