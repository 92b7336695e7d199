/*
 * Builds the application's object graph on a test folder and checks what start-up does with the
 * history, clipboard and settings it finds. A test first lays out files on disk, then calls
 * make(), which passes in the fixture's executor and clock, fake desktop services and a real
 * inotify watch and toast presenter. Work queued on the main thread waits until the test calls
 * runMain(), drain() or advance(), so toasts and clean-up are checked after one of these. Results
 * are read from the store, the folder and the toast's text. The last test builds no environment:
 * it changes XDG_DATA_HOME and asks for the default folder.
 */
#include "tandle/shell/AppEnvironment.h"
#include "core/storage/LogOwner.h"
#include "support/FakeClipboard.h"
#include "support/FakeFolderChooser.h"
#include "support/FakeFrontmostApplication.h"
#include "support/FakeTrash.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/InotifyFolderWatch.h"
#include "tandle/toast/ToastPresenter.h"
#include <QDir>

#include <QTest>

#include <sqlite3.h>

#include <fstream>

using namespace tandle;
using namespace tandle::test;

namespace {

// The tests declare the fixture before the environment, so the environment is destroyed first,
// while the executor, clock, settings and toasts it was given still exist.
struct EnvironmentFixture : SettingsFixture {
    // The executor comes from the base class, which is constructed before this member.
    ToastPresenter toasts{executor};
    FakeClipboard* clipboard = nullptr; // the last environment's

    // Can be called again on the same folder to act out a second launch. The earlier environment
    // has to be destroyed first, so that the second one starts from what is on disk.
    std::unique_ptr<AppEnvironment> make(const std::filesystem::path& folder,
                                         ClipboardContents onClipboard = {}) {
        auto fake = std::make_unique<FakeClipboard>();
        // Not zero, so a monitor that reports 41 must have asked this clipboard.
        fake->count = 41;
        fake->contents = std::move(onClipboard);
        // Taken before the fake is moved into the options. From then on the fixture does not own
        // it, so the pointer may be used only while that environment lives.
        clipboard = fake.get();
        return std::make_unique<AppEnvironment>(AppEnvironment::Options{
            folder, executor, clock, *defaults, toasts, std::move(fake),
            std::make_unique<FakeFrontmostApplication>(), std::make_unique<FakeFolderChooser>(),
            std::make_unique<FakeTrash>(), std::make_unique<InotifyFolderWatch>()});
    }
};

// A closed history at `file`, and a run on it that left one more row in its log only.
void leaveALogOfOneRow(const std::filesystem::path& file) {
    {
        // Creates the database file with its tables. The block closes it, so the connection below
        // is the only one and its close is the last close.
        SQLiteHistoryDatabase made(file);
        QVERIFY(!made.open().has_value());
    }
    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE: if the history was not made above, this fails instead of starting an
    // empty file.
    QCOMPARE(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Closing the last connection normally copies the log into the database and deletes it. With
    // this switched on the log file stays, as after a killed run.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Write-ahead logging is a lasting property of the database file, so this plain connection
    // also writes its row to the log and not to the main file.
    QCOMPARE(sqlite3_exec(db,
                          "INSERT INTO items (id, kind, text, created_at) VALUES "
                          "('0A0B0C0D-0000-0000-0000-000000000001', 'text', 'logged', 1.0);",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close_v2(db);
    // Proves that the log outlived the close; without it the tests that call this would have
    // nothing to set aside.
    QVERIFY(historyFile::logHeaderOf(file).has_value());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test that needs an environment makes a fixture of its own, so no
// history passes from one to the next.
class AppEnvironmentTest : public QObject {
    Q_OBJECT
private slots:
    void createsTheHistoryFolderWithItsParents() {
        EnvironmentFixture f;
        // Neither the folder nor the two levels above it are made by the test, so start-up has to
        // create the whole chain.
        const auto folder = f.dir / "data" / "home" / "tandle";
        auto environment = f.make(folder);
        QVERIFY(std::filesystem::is_directory(folder));
        QVERIFY(std::filesystem::exists(folder / "history.sqlite3"));
        QCOMPARE(environment->store.rootDirectory(), folder);
        QCOMPARE(environment->store.capacity(), HistoryStore::noLimit);
        QVERIFY(environment->store.items.get().empty());
        QCOMPARE(environment->pasteStack.total(), 0);
        QVERIFY(!environment->pasteStack.isLooping());
    }

    void existingHistoryIsLoadedAndKept() {
        EnvironmentFixture f;
        const auto folder = f.dir / "tandle";
        {
            // The test runs no executor turn before this environment is destroyed at the end of
            // the block, so its additions have to be on disk by then without one.
            auto first = f.make(folder);
            // These bytes are no real picture: the store has to keep them as they are, without
            // decoding them.
            const std::string image = "image bytes";
            QVERIFY(first->store.addImage(ImageData(image.begin(), image.end()), std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt));
            f.clock.advance(1);
            first->store.addText("first copy", std::nullopt, std::nullopt);
            f.clock.advance(1); // distinct times, so the order is defined
            // Text outside ASCII also checks that UTF-8 survives being written and read back.
            first->store.addText("نسخة ثانية", std::string("org.example.editor"), "Editor");
        }
        auto environment = f.make(folder);
        const auto& items = environment->store.items.get();
        QCOMPARE(items.size(), std::size_t(3));
        // Newest first: the text added last is at 0 and the image added first is at 2.
        QCOMPARE(items[0].text, std::optional<std::string>("نسخة ثانية"));
        QCOMPARE(items[1].text, std::optional<std::string>("first copy"));
        QVERIFY(items[2].imageFilename.has_value());
        std::ifstream kept(folder / "images" / *items[2].imageFilename);
        std::string bytes;
        // getline stops at a line break; the bytes contain none, so this reads the whole file.
        std::getline(kept, bytes);
        QCOMPARE(bytes, std::string("image bytes"));
    }

    void whatIsOnTheClipboardAtLaunchIsNeverRecorded() {
        EnvironmentFixture f;
        ClipboardContents atLaunch;
        atLaunch.types = {"text/plain"};
        atLaunch.string = "on the clipboard before launch";
        auto environment = f.make(f.dir / "tandle", atLaunch);
        // The monitor takes the clipboard's present count as already seen. Had it begun at another
        // number, the first poll would take the old contents for a new copy.
        QCOMPARE(environment->monitor.lastChangeCount(), 41);
        QVERIFY(!environment->screenshots.ready()); // neither is started yet

        environment->monitor.start();
        // Three polls pass with the count still at 41, so none of them should find a change.
        f.executor.advance(ClipboardMonitor::pollInterval * 3);
        // Answers a read even though none is expected: if a poll had asked for one, its result
        // would now reach the store and fail the check below.
        f.clipboard->answerReads();
        f.executor.drain();
        QVERIFY(environment->store.items.get().empty());

        // The next copy is recorded: the monitor was bound to this clipboard.
        ClipboardContents copied;
        copied.types = {"text/plain"};
        copied.string = "copied after launch";
        f.clipboard->simulateCopy(copied);
        // One interval is enough for the next poll to notice the new copy; its contents arrive
        // only once the read is answered and the executor has run.
        f.executor.advance(ClipboardMonitor::pollInterval);
        f.clipboard->answerReads();
        f.executor.drain();
        QCOMPARE(environment->store.items.get().size(), std::size_t(1));
        QCOMPARE(environment->store.items.get()[0].text,
                 std::optional<std::string>("copied after launch"));
    }

    void legacyHistoryIsImportedOnceAtLaunch() {
        EnvironmentFixture f;
        const auto folder = f.dir / "tandle";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the environment looks for it.
        std::ofstream(folder / "history.json")
            << "[{\"id\":\"" << Uuid::generate().toString()
            << "\",\"kind\":\"text\",\"text\":\"from the old version\",\"createdAt\":1000}]";
        auto environment = f.make(folder);
        QCOMPARE(environment->store.items.get().size(), std::size_t(1));
        QCOMPARE(environment->store.items.get()[0].text,
                 std::optional<std::string>("from the old version"));
        // The removal is what makes the import happen once: a file still here would be found again
        // by the next launch.
        QVERIFY(!std::filesystem::exists(folder / "history.json"));

        // Needed before the assignment: its right-hand side runs first, so the second environment
        // would otherwise open the folder while the first still had it.
        environment.reset();
        environment = f.make(folder);
        // Still one item and not two: it now comes from the database and was not imported again.
        QCOMPARE(environment->store.items.get().size(), std::size_t(1));
    }

    void aFolderThatCannotBeMadeLeavesAnEmptyWorkingApplication() {
        EnvironmentFixture f;
        // A file where the folder should be: creating it fails, and nothing may crash.
        std::ofstream(f.dir / "blocked") << "not a folder";
        const auto folder = f.dir / "blocked" / "tandle";
        auto environment = f.make(folder);
        QVERIFY(environment->store.items.get().empty());
        // Told at start, with why and where, before anything is copied.
        f.executor.runMain();
        QVERIFY(f.toasts.model().visible.get());
        const QString told =
            QStringLiteral("History can't be opened: a file stands where one of its parent "
                           "folders should be. New copies are kept only until you quit:\n") +
            QString::fromStdString(folder.string());
        QCOMPARE(f.toasts.model().message.get(), told);
        // A copy is kept in memory and shown, and tells nothing more.
        environment->store.addText("still running", std::nullopt, std::nullopt);
        // Gives a second toast the chance to appear, so that the unchanged message below means
        // something.
        f.executor.runMain();
        QCOMPARE(environment->pasteStack.total(), 0);
        QCOMPARE(environment->store.items.get().size(), std::size_t(1));
        // The copy waits as a pending write, since there is no database to take it.
        QCOMPARE(environment->store.pendingWriteCount(), std::size_t(1));
        QCOMPARE(f.toasts.model().message.get(), told);
    }

    void unusableHistoryFileIsToldByAToastNamingWhereItWent() {
        EnvironmentFixture f;
        const auto folder = f.dir / "tandle";
        std::filesystem::create_directories(folder);
        // A SQLite database starts with a fixed header, which this lacks, so the file cannot be
        // opened as one.
        std::ofstream(folder / "history.sqlite3") << std::string(4096, '#');
        auto environment = f.make(folder);
        f.executor.runMain();
        QVERIFY(f.toasts.model().visible.get());
        const QString told = f.toasts.model().message.get();
        // Only the beginning of the new name is compared; what follows the dash is left open.
        QVERIFY2(
            told.contains(QString::fromStdString((folder / "history.sqlite3.unusable-").string())),
            qPrintable(told));
        environment->store.addText("into the new history", std::nullopt, std::nullopt);
        f.executor.drain();
        // Zero pending writes shows that a new, working history took the old one's place. In the
        // blocked folder above, the same count stays at 1.
        QCOMPARE(environment->store.pendingWriteCount(), std::size_t(0));
    }

    void logSetAsideBesideAnotherFileIsToldByAToast() {
        EnvironmentFixture f;
        const auto folder = f.dir / "tandle";
        const auto file = folder / "history.sqlite3";
        leaveALogOfOneRow(file);
        // The record says the log was written for another history.
        auto owner = historyFile::LogOwner{};
        // The header recorded below is that of the log really present, so the record applies to
        // this log; only the history it names differs from the file beside it.
        owner.fileId = "another history";
        owner.log = historyFile::logHeaderOf(file);
        QVERIFY(owner.log.has_value());
        QVERIFY(historyFile::recordLogOwner(file, owner));
        auto environment = f.make(folder);
        f.executor.runMain();
        QVERIFY(f.toasts.model().visible.get());
        const QString told = f.toasts.model().message.get();
        QVERIFY2(told.contains(QStringLiteral("set aside")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("history.sqlite3.log-set-aside-")), qPrintable(told));
        QVERIFY2(told.endsWith(QStringLiteral(".wal")), qPrintable(told));
    }

    // A kill with another program's file at the history's path: the next start sets that file
    // aside, starts a new history and sets the killed run's log aside. One toast shows at a time:
    // the one shown says both, the file first (why the history is new).
    void anotherProgramsFileAndTheLogSetAsideAreToldInOneToast() {
        EnvironmentFixture f;
        const auto folder = f.dir / "tandle";
        const auto file = folder / "history.sqlite3";
        leaveALogOfOneRow(file);
        // Made apart (beside an empty file, SQLite would drop the log) and renamed onto the path.
        const auto notesFile = f.dir / "notes.sqlite3";
        sqlite3* notes = nullptr;
        QCOMPARE(sqlite3_open_v2(notesFile.c_str(), &notes,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                 SQLITE_OK);
        // A sound database with an application_id and a table of its own. Unlike the file of '#'
        // characters it can be read, so the toast has to give another reason.
        QCOMPARE(sqlite3_exec(notes,
                              "PRAGMA application_id = 1852797811; CREATE TABLE notes (body TEXT);"
                              "INSERT INTO notes VALUES ('a note');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close_v2(notes);
        // Moves the main file only. SQLite finds a log by the database's name plus \"-wal\", so
        // the log stays behind and ends up beside the file renamed into place next.
        std::filesystem::rename(file, folder / "moved away.sqlite3");
        std::filesystem::rename(notesFile, file);
        auto environment = f.make(folder);
        f.executor.runMain();
        QVERIFY(f.toasts.model().visible.get());
        const QString told = f.toasts.model().message.get();
        QVERIFY2(told.contains(QStringLiteral("belongs to another program")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("history.sqlite3.unusable-")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("history.sqlite3.log-set-aside-")), qPrintable(told));
        // Neither the logged row nor the other program's note may turn up in the new history.
        QVERIFY(environment->store.items.get().empty());
    }

    void unreadableSettingsFileIsToldByAToastNamingWhereItWent() {
        EnvironmentFixture f;
        // The settings object is let go before its file is overwritten, and opened again before
        // make(), which dereferences it.
        f.defaults.reset();
        // The length is given because the second byte is zero: without it the string would end
        // after one byte.
        std::ofstream(f.dir / "settings.ini", std::ios::binary) << std::string("\x89\0\xff\x01", 4);
        f.defaults = openSettings(f.dir);
        auto environment = f.make(f.dir / "tandle");
        f.executor.runMain();
        QVERIFY(f.toasts.model().visible.get());
        const QString told = f.toasts.model().message.get();
        QVERIFY2(told.contains(QString::fromStdString((f.dir / "settings.ini.unusable-").string())),
                 qPrintable(told));
    }

    void imageFilesNoRowNamesAreRemovedAfterStartUp() {
        EnvironmentFixture f;
        const auto folder = f.dir / "tandle";
        std::filesystem::create_directories(folder / "images");
        // There is no history yet, so no row can name this file.
        std::ofstream(folder / "images" / "KILLED-MID-WRITE.png.partial") << "cut";
        auto environment = f.make(folder);
        // Left for the first turn of the main queue, after start-up.
        QVERIFY(std::filesystem::exists(folder / "images" / "KILLED-MID-WRITE.png.partial"));
        f.executor.drain();
        QVERIFY(!std::filesystem::exists(folder / "images" / "KILLED-MID-WRITE.png.partial"));
    }

    void historyFolderFollowsXdgDataHome_data() {
        QTest::addColumn<QByteArray>("dataHome"); // null: unset
        QTest::addColumn<QString>("folder");
        const QString home = QDir::homePath();
        QTest::newRow("set") << QByteArray("/srv/data") << "/srv/data/tandle";
        // A null array stands for unset and an empty one for a variable set to nothing. isNull()
        // tells them apart below, and both must lead to the folder under the home directory.
        QTest::newRow("unset") << QByteArray() << home + "/.local/share/tandle";
        QTest::newRow("empty") << QByteArray("") << home + "/.local/share/tandle";
        QTest::newRow("relative is ignored") << QByteArray("data") << home + "/.local/share/tandle";
    }
    void historyFolderFollowsXdgDataHome() {
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, folder);
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        // Asked separately so that a variable that was set but empty is put back that way and not
        // removed.
        const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
        // The variable is restored before the comparison, because a failing QCOMPARE returns at
        // once and would leave the changed value to later code.
        const auto found = AppEnvironment::defaultHistoryFolder();
        if (wasSet)
            qputenv("XDG_DATA_HOME", saved);
        else
            qunsetenv("XDG_DATA_HOME");
        QCOMPARE(QString::fromStdString(found.string()), folder);
    }
};

// The toasts it shows are windows.
TANDLE_QTEST_MAIN(AppEnvironmentTest);
#include "AppEnvironmentTest.moc"
