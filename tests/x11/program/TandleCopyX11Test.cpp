#include "TandleProcess.h"
#include "support/QtTestRegistry.h"
#include "x11/platform/X11TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <sqlite3.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tandle::test;

namespace {

// Whether the history database holds a text item with exactly this text; false while the
// file is missing or busy.
bool historyHolds(const std::filesystem::path& database, const QString& text) {
    if (!std::filesystem::exists(database))
        return false;
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const char* sql = "SELECT count(*) FROM items WHERE kind = 'text' AND text = ?";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_text(statement, 1, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_TRANSIENT);
            found = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return found;
}

// Text rows in the history file that begin with `beginning`; -1 while it cannot be read.
int rowsBeginningWith(const std::filesystem::path& database, const QString& beginning) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const char* sql = "SELECT count(*) FROM items WHERE substr(text, 1, length(?1)) = ?1";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const QByteArray utf8 = beginning.toUtf8();
            sqlite3_bind_text(statement, 1, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                rows = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// File rows in the history file; -1 while it cannot be read.
int storedFileRows(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM items WHERE kind = 'file'", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// The window that owns the clipboard now; None without one.
Window clipboardOwner() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return None;
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    XCloseDisplay(display);
    return owner;
}

// Another client offers `count` new files as a text/uri-list; false if xclip failed.
bool copyFilesWithXclip(const TempDir& home, int count) {
    std::filesystem::create_directories(home / "copied");
    const auto list = home / "uri-list";
    {
        std::ofstream uris(list, std::ios::trunc);
        for (int i = 0; i < count; ++i) {
            const auto path = home / "copied" / ("photo " + std::to_string(i) + ".jpg");
            std::ofstream(path) << i;
            uris << QUrl::fromLocalFile(QString::fromStdString(path.string())).toEncoded().data()
                 << "\r\n";
        }
    }
    const Window before = clipboardOwner();
    if (QProcess::execute("xclip", {"-selection", "clipboard", "-t", "text/uri-list", "-i",
                                    QString::fromStdString(list.string())}) != 0)
        return false;
    // xclip's first process ends before the one it leaves behind has claimed the clipboard: the
    // copy is made once the clipboard has a new owner, and a quit sent before that has nothing
    // to save. (Asked of the server: xclip answers no one else while it sends the list.)
    return QTest::qWaitFor(
        [before] {
            const Window owner = clipboardOwner();
            return owner != None && owner != before;
        },
        10000);
}

// The titles of the program's windows on screen (a toast is titled by its message).
QStringList windowNames(qint64 pid) {
    QStringList names;
    for (const QString& id : visibleWindows(pid)) {
        QProcess name;
        name.start("xdotool", {"getwindowname", id});
        name.waitForFinished(5000);
        names << QString::fromUtf8(name.readAllStandardOutput()).trimmed();
    }
    return names;
}

bool showsWindowStartingWith(qint64 pid, const QString& start) {
    if (pid <= 0)
        return false; // the program is not running
    const QStringList names = windowNames(pid);
    return std::any_of(names.begin(), names.end(),
                       [&start](const QString& name) { return name.startsWith(start); });
}

// Asks the program to quit: by `signal`, or with 0 from the tray icon's menu, opened by a right
// click (its last entry is "Quit Tandle"). False when a step failed.
bool askToQuit(RunningTandle& tandle, int signal) {
    if (signal != 0)
        return ::kill(static_cast<pid_t>(tandle.processId()), signal) == 0;
    const QSet<QString> icon = visibleWindows(tandle.processId());
    if (icon.size() != 1 ||
        QProcess::execute("xdotool",
                          {"mousemove", "--window", *icon.begin(), "4", "4", "click", "3"}) != 0 ||
        !QTest::qWaitFor([&] { return visibleWindows(tandle.processId()).size() == 2; }, 10000))
        return false;
    return QProcess::execute("xdotool", {"key", "Up", "Return"}) == 0;
}

constexpr int manyFiles = 5000;

} // namespace

// The whole program on a real X server with a tray host: another client copies a text and the
// text is in the history file within a second.
class TandleCopyX11Test : public QObject {
    Q_OBJECT
private slots:
    void textCopiedByAnotherClientIsRecordedWithinASecond() {
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));

        const QString text = QStringLiteral("Copied elsewhere: مرحبا, 你好 🌱");
        QVERIFY(copyWithXclip(tandle.home, text));
        QTRY_VERIFY_WITH_TIMEOUT(historyHolds(tandle.database, text), 1000);
    }

    // A large text is written in the background on a connection of the program's own: it
    // reaches the file, a small copy after it too, and a quit leaves both there.
    void largeTextCopyAndASmallOneAfterItAreRecorded() {
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        QString large;
        while (large.size() < 4 * 1024 * 1024)
            large += QStringLiteral("2026-12-14 12:00:00 worker finished a task in 12 ms\n");
        large += QStringLiteral("the end · 終わり");
        QVERIFY(copyWithXclip(tandle.home, large));
        QTRY_VERIFY_WITH_TIMEOUT(historyHolds(tandle.database, large), 20000);
        const QString small = QStringLiteral("a small copy after it");
        QVERIFY(copyWithXclip(tandle.home, small));
        QTRY_VERIFY_WITH_TIMEOUT(historyHolds(tandle.database, small), 5000);
        QVERIFY(askToQuit(tandle, SIGTERM));
        QVERIFY(tandle.program.waitForFinished(20000));
        QCOMPARE(tandle.program.exitCode(), 0);
        QVERIFY(historyHolds(tandle.database, large));
        QVERIFY(historyHolds(tandle.database, small));
    }

    // The application that copied stops answering before its text has come: the copy is lost,
    // and a toast says so rather than leaving the user to find it missing.
    void copyWhoseOwnerStopsAnsweringIsToldInAToast() {
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        const QString text = QStringLiteral("never sent · 届かない");
        Child owner;
        owner.start(TANDLE_CLIPBOARD_OWNER,
                    {"--offer", "UTF8_STRING", text, "--ignore", "UTF8_STRING", "--report"});
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] { return (said += owner.readAllStandardOutput()).contains("ignored UTF8_STRING"); },
            20000));
        QTRY_VERIFY_WITH_TIMEOUT(
            windowNames(tandle.processId()).filter(QStringLiteral("could not be read: ")).size() ==
                1,
            30000);
        QVERIFY(!historyHolds(tandle.database, text));
    }

    // The application offering a large text is killed while the program reads it, and a small
    // copy follows: the reading ends with its owner, so the small copy is recorded without the
    // program first waiting out the owner's silence and telling that a copy could not be read.
    void copyAfterAnOwnerKilledWhileItWasReadIsRecordedWithoutAWait() {
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        const auto large = tandle.home / "large.txt";
        {
            std::ofstream out(large, std::ios::binary);
            for (int line = 0; out.tellp() < std::streamoff(20'000'000); ++line)
                out << "2026-12-14 12:00:00 worker " << line << " finished a task in 12 ms\n";
        }
        Child owner;
        owner.start(TANDLE_CLIPBOARD_OWNER,
                    {"--report", "--chunk", "65536", "--chunk-every", "20", "--offer-file",
                     "UTF8_STRING", QString::fromStdString(large.string())});
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] { return (said += owner.readAllStandardOutput()).contains("sending UTF8_STRING"); },
            30000));
        owner.kill();
        owner.waitForFinished();
        const QString small = QStringLiteral("a small copy after a killed owner · 小さい");
        QVERIFY(copyWithXclip(tandle.home, small));
        QTRY_VERIFY_WITH_TIMEOUT(historyHolds(tandle.database, small), 30000);
        QVERIFY(
            windowNames(tandle.processId()).filter(QStringLiteral("could not be read")).isEmpty());
    }

    void copyJustBeforeSigtermIsStoredOrTold_data() {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<QStringList>("sending");
        QTest::addColumn<bool>("stored");
        QTest::newRow("a short text") << 0 << QStringList{} << true;
        QTest::newRow("a 20 MB text") << 20 << QStringList{"--chunk", "4194304"} << true;
        // Sent in small pieces far slower than a quit waits: still coming when the wait ends.
        QTest::newRow("a 20 MB text sent past the quit's wait")
            << 20 << QStringList{"--chunk", "65536", "--chunk-every", "40"} << false;
    }

    // Another application copies a tenth of a second before SIGTERM: the copy is in the
    // history after the quit, or, when its owner is still sending it as the quit's wait ends,
    // the next start says that something copied was not saved.
    void copyJustBeforeSigtermIsStoredOrTold() {
        QFETCH(int, megabytes);
        QFETCH(QStringList, sending);
        QFETCH(bool, stored);
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        const auto copied = tandle.home / "copied-before-the-quit.txt";
        const QString first = QStringLiteral("copied a tenth of a second before SIGTERM · 直前");
        {
            std::ofstream out(copied, std::ios::binary | std::ios::trunc);
            out << first.toStdString();
            for (int line = 0; out.tellp() < std::streamoff(megabytes) * 1'000'000; ++line)
                out << "\n2026-12-14 12:00:00 worker " << line << " finished a task in 12 ms";
        }
        Child owner;
        owner.start(TANDLE_CLIPBOARD_OWNER,
                    sending + QStringList{"--offer-file", "UTF8_STRING",
                                          QString::fromStdString(copied.string())});
        QVERIFY(owner.waitForReadyRead(20000) && owner.readLine().startsWith("ready"));
        QTest::qWait(100); // the copy's time before the quit, not a wait for an outcome
        QVERIFY(askToQuit(tandle, SIGTERM));
        QVERIFY(tandle.program.waitForFinished(60000));
        QCOMPARE(tandle.program.exitCode(), 0);
        const bool kept = rowsBeginningWith(tandle.database, first) == 1;
        QCOMPARE(kept, stored);
        if (kept)
            return;
        Child next;
        startTandle(next, tandle.home);
        QVERIFY(next.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            showsWindowStartingWith(next.processId(),
                                    QStringLiteral("Tandle was quit before one change to the "
                                                   "history could be saved")),
            20000);
    }

    void copyOfManyFilesIsStoredWholeWhenTheProgramIsQuit_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("afterFirstRows");
        QTest::newRow("SIGTERM at once") << SIGTERM << false;
        QTest::newRow("SIGTERM while rows arrive") << SIGTERM << true;
        QTest::newRow("SIGINT while rows arrive") << SIGINT << true;
        QTest::newRow("Quit from the tray while rows arrive") << 0 << true;
    }

    // A quit within a second of copying 5,000 files, by signal or from the tray, still stores
    // every one of them.
    void copyOfManyFilesIsStoredWholeWhenTheProgramIsQuit() {
        QFETCH(int, signal);
        QFETCH(bool, afterFirstRows);
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        QVERIFY(copyFilesWithXclip(tandle.home, manyFiles));
        if (afterFirstRows)
            QTRY_VERIFY_WITH_TIMEOUT(storedFileRows(tandle.database) > 0, 10000);
        QVERIFY(askToQuit(tandle, signal));
        QVERIFY(tandle.program.waitForFinished(60000));
        QCOMPARE(tandle.program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tandle.program.exitCode(), 0);
        QCOMPARE(storedFileRows(tandle.database), manyFiles);
    }

    // While the quit waits for such a copy, a toast says how many files it is still saving.
    void quitSaysItIsSavingWhileItWaitsForACopy() {
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        QVERIFY(copyFilesWithXclip(tandle.home, manyFiles));
        QTRY_VERIFY_WITH_TIMEOUT(storedFileRows(tandle.database) > 0, 10000);
        QVERIFY(askToQuit(tandle, SIGTERM));
        // A program that has ended shows nothing more: the look ends with it. The toast is gone
        // again once the wait ends, so what was seen is kept: the macro looks once more at the
        // end.
        bool told = false;
        const auto tells = [&] {
            told = told || showsWindowStartingWith(tandle.processId(), QStringLiteral("Saving "));
            return told;
        };
        QTRY_VERIFY_WITH_TIMEOUT(tells() || tandle.program.state() != QProcess::Running, 10000);
        QVERIFY2(told, "the program ended without saying it is saving");
        QVERIFY(tandle.program.waitForFinished(60000));
        QCOMPARE(storedFileRows(tandle.database), manyFiles);
    }

    void secondQuitDuringTheWaitQuitsAtOnceAndTheNextStartTells_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM twice") << SIGTERM << SIGTERM;
        QTest::newRow("SIGTERM, then SIGINT") << SIGTERM << SIGINT;
        QTest::newRow("Quit from the tray, then SIGTERM") << 0 << SIGTERM;
    }

    // Every way of quitting shares one wait: a second quit while it waits quits at once, whichever
    // way each came. The copy it cuts short is said in the log, and told once at the next start.
    void secondQuitDuringTheWaitQuitsAtOnceAndTheNextStartTells() {
        QFETCH(int, first);
        QFETCH(int, second);
        RunningTandle tandle;
        tandle.keepOutput = true;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        // Enough files that the second quit, even through the tray's menu, comes while they are
        // still being read.
        const int files = 4 * manyFiles;
        QVERIFY(copyFilesWithXclip(tandle.home, files));
        QTRY_VERIFY_WITH_TIMEOUT(storedFileRows(tandle.database) > 0, 10000);
        QVERIFY(askToQuit(tandle, first));
        // The second comes once the first waits (two signals at once may arrive as one).
        QTRY_VERIFY_WITH_TIMEOUT(
            tandle.output().contains(QStringLiteral("quitting once the copy under way is saved")),
            10000);
        QVERIFY(askToQuit(tandle, second));
        QVERIFY(tandle.program.waitForFinished(20000));
        QCOMPARE(tandle.program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tandle.program.exitCode(), 0);
        const int saved = storedFileRows(tandle.database);
        QVERIFY2(saved > 0 && saved < files, qPrintable(QString::number(saved)));
        const QString cut = QStringLiteral("The program ends before a copy of %1 files is saved "
                                           "whole: %2 of them are saved")
                                .arg(files)
                                .arg(saved);
        QVERIFY2(tandle.output().contains(cut), qPrintable(tandle.output()));
        QVERIFY(std::filesystem::exists(tandle.database.string() + ".unfinished-copy"));

        Child next;
        next.setProcessChannelMode(QProcess::MergedChannels);
        startTandle(next, tandle.home);
        QVERIFY(next.waitForStarted());
        const QString told =
            QStringLiteral("Tandle was quit before a copy of %1 files was saved whole: %2 of them "
                           "are in the history, %3 are not")
                .arg(files)
                .arg(saved)
                .arg(files - saved);
        QTRY_VERIFY_WITH_TIMEOUT(showsWindowStartingWith(next.processId(), told), 20000);
        QVERIFY(!std::filesystem::exists(tandle.database.string() + ".unfinished-copy"));
    }
};

static int runTandleCopyX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QCoreApplication, TandleCopyX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleCopyX11Test, runTandleCopyX11Test);

#include "TandleCopyX11Test.moc"
