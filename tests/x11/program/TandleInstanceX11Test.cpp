#include "TandleProcess.h"
#include "support/ImmutableFolder.h"
#include "support/QtTestRegistry.h"
#include "x11/platform/X11TestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <list>
#include <optional>

using namespace tandle::test;

namespace {

// The texts of the history file's text items, read after the program has ended.
QStringList storedTexts(const std::filesystem::path& database) {
    QStringList texts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT text FROM items WHERE kind = 'text';", -1, &statement,
                               nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                texts << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return texts;
}

// Waits until the child's output holds `text`, gathering it in `said`.
bool outputHolds(Child& child, QByteArray& said, const QByteArray& text, int milliseconds = 20000) {
    return QTest::qWaitFor(
        [&] {
            said += child.readAll();
            return said.contains(text);
        },
        milliseconds);
}

// Texts put on the clipboard by other applications (the helper owner, one per text), and
// whether the program has taken each.
class ClipboardOffers {
public:
    Child& offer(const QString& text) {
        Child& owner = owners_.emplace_back();
        owner.start(TANDLE_CLIPBOARD_OWNER, {"--offer", "UTF8_STRING", text, "--report"});
        return owner;
    }
    // Once an owner has handed its text over, the program has it.
    static bool handedOver(Child& owner) {
        QByteArray said;
        return QTest::qWaitFor(
            [&] { return (said += owner.readAllStandardOutput()).contains("sent UTF8_STRING"); },
            20000);
    }

private:
    std::list<Child> owners_;
};

// How a second start reaches the first one's history.
EnvironmentChange secondStartFrom(const QString& how, const TempDir& home) {
    if (how == "link") {
        // Its data home is a symbolic link to the first's.
        std::filesystem::create_directory_symlink(home / "data", home / "linked data");
        return [path = QString::fromStdString((home / "linked data").string())](auto& env) {
            env.insert("XDG_DATA_HOME", path);
        };
    }
    if (how == "other runtime") {
        // Another login of the same user (an ssh or su session) has a runtime folder of its own.
        const auto other = home / "runtime 2";
        std::filesystem::create_directories(other);
        std::filesystem::permissions(other, std::filesystem::perms::owner_all);
        return [path = QString::fromStdString(other.string())](auto& env) {
            env.insert("XDG_RUNTIME_DIR", path);
        };
    }
    if (how == "no runtime") {
        // A cron job or a bare su has none; the temporary folder is the test's own.
        std::filesystem::create_directories(home / "tmp");
        return [path = QString::fromStdString((home / "tmp").string())](auto& env) {
            env.remove("XDG_RUNTIME_DIR");
            env.insert("TMPDIR", path);
        };
    }
    return {};
}

// Whether anything stands in `folder` (a socket, mostly); false when there is no such folder.
bool holdsAnything(const std::filesystem::path& folder) {
    std::error_code none;
    return std::filesystem::directory_iterator(folder, none) !=
           std::filesystem::directory_iterator();
}

// The processor time the process has had so far (user and system), in seconds; -1 when it
// cannot be read.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which ends at the last ')': the 12th and 13th of them
    // are the user and system time, in clock ticks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Long enough for what a saved history sets going to end: its toast (8 s and a fade of 0.28 s,
// AppEnvironment::storageNoticeSeconds) and the fold of a short log once the writer has been
// idle 3 s (HistoryWriter::idleFoldSeconds).
constexpr int settleMilliseconds = 10000;

const QByteArray historyInUse = "Another Tandle is using this history, so this one does not start";

// What a killed run copied last: at the kill only its log holds it.
const QString copiedBeforeTheKill = QStringLiteral("copied before the kill · قبل");

// Starts a run, has it store copiedBeforeTheKill, and kills it outright.
void startCopyAndKill(RunningTandle& run) {
    QVERIFY2(run.start(), qPrintable(run.failure));
    QVERIFY(copyWithXclip(run.home, copiedBeforeTheKill));
    QTRY_VERIFY_WITH_TIMEOUT(storedTexts(run.database).contains(copiedBeforeTheKill), 20000);
    QCOMPARE(::kill(static_cast<pid_t>(run.processId()), SIGKILL), 0);
    QVERIFY(run.program.waitForFinished(20000));
}

} // namespace

// One running program per history: a second start, a start after a kill, and stopping by a
// signal.
class TandleInstanceX11Test : public QObject {
    Q_OBJECT
private slots:
    // Whatever session starts it and by whatever path it reaches the history, a second program
    // never runs beside the first: it shows the first's panel when it can reach it, else says
    // that the history is in use. The first goes on recording every copy once.
    void secondStartOnTheSameHistoryEndsAndTheFirstRecordsAlone_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("said");
        const QByteArray shown = "Tandle is already running; its panel is shown instead";
        QTest::newRow("same session") << "same" << 0 << shown;
        QTest::newRow("through a symbolic link") << "link" << 0 << shown;
        QTest::newRow("another runtime folder") << "other runtime" << 1 << historyInUse;
        QTest::newRow("no runtime folder") << "no runtime" << 1 << historyInUse;
    }
    void secondStartOnTheSameHistoryEndsAndTheFirstRecordsAlone() {
        QFETCH(QString, how);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, said);
        RunningTandle first;
        QVERIFY2(first.start(), qPrintable(first.failure));
        const auto before = visibleWindows(first.processId());
        QVERIFY(!before.isEmpty());

        Child second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        startTandle(second, first.home, {}, secondStartFrom(how, first.home));
        QVERIFY(second.waitForStarted());
        QByteArray output;
        QVERIFY2(outputHolds(second, output, said), output.constData());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), exitCode);
        if (exitCode == 0) // the first shows its panel beside its tray icon
            QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(first.processId()).size() > before.size(),
                                     20000);

        QCOMPARE(first.state(), QProcess::Running);
        const QStringList copies{QStringLiteral("after the second start · 一"),
                                 QStringLiteral("after the second start · اثنان")};
        for (const QString& text : copies) {
            QVERIFY(copyWithXclip(first.home, text));
            QTRY_VERIFY_WITH_TIMEOUT(storedTexts(first.database).contains(text), 20000);
        }
        const QStringList stored = storedTexts(first.database);
        for (const QString& text : copies)
            QVERIFY2(stored.count(text) == 1, qPrintable(stored.join(" | ")));
    }

    // A run killed outright leaves its socket; the system has dropped its lock, so the next
    // start holds the history, and answers the start after it.
    void killedRunsPlaceIsTakenByTheNextStart() {
        RunningTandle first;
        QVERIFY2(first.start(), qPrintable(first.failure));
        QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGKILL), 0);
        QVERIFY(first.program.waitForFinished(20000));
        QVERIFY(holdsAnything(runtimeFolder(first.home) / "tandle"));

        Child next;
        next.setProcessChannelMode(QProcess::ForwardedChannels);
        startTandle(next, first.home);
        QVERIFY(next.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(programHasWindow(next.processId()), 20000);
        QCOMPARE(next.state(), QProcess::Running);

        Child third;
        third.setProcessChannelMode(QProcess::MergedChannels);
        startTandle(third, first.home);
        QVERIFY(third.waitForFinished(30000));
        QCOMPARE(third.exitCode(), 0);
        QVERIFY(third.readAll().contains("Tandle is already running"));
        QCOMPARE(next.state(), QProcess::Running);
    }

    // Without a runtime folder, the name the program uses in the shared temporary folder was
    // taken in advance by a symbolic link another user chose: the program neither follows it nor
    // gives up; it runs and holds its history, which a second start then finds in use.
    void nameTakenInTheTemporaryFolderNeitherStopsNorMisleadsTheProgram() {
        RunningTandle first;
        const auto temporary = first.home / "tmp";
        const auto bait = first.home / "bait";
        std::filesystem::create_directories(temporary);
        std::filesystem::create_directories(bait);
        std::filesystem::permissions(bait, std::filesystem::perms::owner_all);
        const auto taken = temporary / ("tandle-" + std::to_string(::getuid()));
        std::filesystem::create_directory_symlink(bait, taken);
        first.environment = secondStartFrom("no runtime", first.home);
        QVERIFY2(first.start(), qPrintable(first.failure));
        const QString text = QStringLiteral("recorded all the same · 記録");
        QVERIFY(copyWithXclip(first.home, text));
        QTRY_VERIFY_WITH_TIMEOUT(storedTexts(first.database).contains(text), 20000);

        Child second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        startTandle(second, first.home, {}, first.environment);
        QByteArray output;
        QVERIFY2(outputHolds(second, output, historyInUse), output.constData());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(std::filesystem::is_symlink(taken));
        QVERIFY(std::filesystem::is_empty(bait));
    }

    // No history can be opened there: the program still runs, and says why and where at once,
    // not only at the first copy.
    void historyThatCannotBeOpenedIsToldAtStart_data() {
        QTest::addColumn<bool>("fileInTheWay");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("a file where the folder should be")
            << true << QByteArray("a file stands where its folder should be");
        QTest::newRow("a read-only folder without history")
            << false << QByteArray("its folder can't be written");
    }
    void historyThatCannotBeOpenedIsToldAtStart() {
        QFETCH(bool, fileInTheWay);
        QFETCH(QByteArray, reason);
        TempDir home;
        const auto folder = home / "data" / "tandle";
        std::optional<ImmutableFolder> frozen;
        if (fileInTheWay) {
            std::filesystem::create_directories(folder.parent_path());
            std::ofstream(folder) << "not a folder";
        } else {
            std::filesystem::create_directories(folder);
            frozen.emplace(folder);
            if (!frozen->isSet())
                QSKIP("this file system has no immutable flag");
        }
        Child trayer;
        QVERIFY(startTrayer(trayer));
        Child program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        startTandle(program, home);
        QVERIFY(program.waitForStarted());
        QByteArray output;
        const QByteArray told = "History can't be opened: " + reason +
                                ". New copies are kept only until you quit:\n" +
                                QByteArray::fromStdString(folder.string());
        QVERIFY2(outputHolds(program, output, told), output.constData());
        QTRY_VERIFY_WITH_TIMEOUT(programHasWindow(program.processId()), 20000);
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
    }

    void signalEndsTheProgramThroughItsEventLoop_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void signalEndsTheProgramThroughItsEventLoop() {
        QFETCH(int, signal);
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        const std::filesystem::path log = tandle.database.string() + "-wal";
        QVERIFY(std::filesystem::exists(log));

        QCOMPARE(::kill(static_cast<pid_t>(tandle.processId()), signal), 0);
        QVERIFY(tandle.program.waitForFinished(20000));
        QCOMPARE(tandle.program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tandle.program.exitCode(), 0);
        // Closing the history folds its log into the file and removes it; the socket goes too.
        QVERIFY(!std::filesystem::exists(log));
        QVERIFY(!holdsAnything(runtimeFolder(tandle.home) / "tandle"));
    }

    // Killed, then its data folder made read-only (a full disk, a disk remounted read-only):
    // the next start runs, as no lock of the dead run stands in its way, and the copies made
    // meanwhile reach the history once the folder takes files again, with the last copy of the
    // killed run that only its log held.
    void startAfterAKillInAReadOnlyFolderRunsAndKeepsItsCopies() {
        RunningTandle first;
        startCopyAndKill(first);
        if (QTest::currentTestFailed())
            return;

        ImmutableFolder frozen(first.home / "data" / "tandle");
        if (!frozen.isSet())
            QSKIP("this file system has no immutable flag");
        ClipboardOffers clipboard;
        // What is on the clipboard at the start is read for the tray's preview once the
        // program watches the clipboard, and is never recorded.
        const QString atTheStart = QStringLiteral("on the clipboard at the start");
        Child& startOwner = clipboard.offer(atTheStart);
        Child second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        startTandle(second, first.home);
        QVERIFY(second.waitForStarted());
        QVERIFY(ClipboardOffers::handedOver(startOwner));
        QCOMPARE(second.state(), QProcess::Running);

        QStringList copies;
        for (int i = 1; i <= 5; ++i) {
            copies << QStringLiteral("copy %1 while read-only · 只读").arg(i);
            QVERIFY(ClipboardOffers::handedOver(clipboard.offer(copies.back())));
        }

        frozen.release();
        QCOMPARE(::kill(static_cast<pid_t>(second.processId()), SIGTERM), 0);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        const QStringList stored = storedTexts(first.database);
        QVERIFY2(stored.contains(copiedBeforeTheKill), qPrintable(stored.join(" | ")));
        for (const QString& text : copies)
            QVERIFY2(stored.contains(text), qPrintable(stored.join(" | ")));
        QVERIFY(!stored.contains(atTheStart));
    }

    // The history file cannot be written when the program starts (made immutable; after a run
    // with sudo it belongs to another user) while its folder can: what is copied is kept, and
    // once the file can be written it is written while the program runs, the next copies too.
    void copiesKeptWhileTheHistoryFileCannotBeWrittenReachItWithoutARestart() {
        RunningTandle first;
        QVERIFY2(first.start(), qPrintable(first.failure));
        QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
        QVERIFY(first.program.waitForFinished(20000));
        QCOMPARE(first.program.exitCode(), 0);

        ImmutableFile frozen(first.database);
        if (!frozen.isSet())
            QSKIP("this file system has no immutable flag");
        Child second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        startTandle(second, first.home);
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(programHasWindow(second.processId()), 20000);
        QByteArray output;
        ClipboardOffers clipboard;
        const QStringList copies = {QStringLiteral("copied while read-only · 只读"),
                                    QStringLiteral("copied after · بعد"),
                                    QStringLiteral("copied after that 🌙")};
        QVERIFY(ClipboardOffers::handedOver(clipboard.offer(copies[0])));
        QVERIFY2(outputHolds(second, output, "History write failed: the history file is read-only"),
                 output.constData());
        frozen.release();
        QVERIFY(ClipboardOffers::handedOver(clipboard.offer(copies[1])));
        QVERIFY(ClipboardOffers::handedOver(clipboard.offer(copies[2])));
        // By the writer's retry, which comes within its longest wait.
        QTRY_VERIFY_WITH_TIMEOUT(storedTexts(first.database).size() == copies.size(), 30000);
        const QStringList stored = storedTexts(first.database);
        for (const QString& text : copies)
            QVERIFY2(stored.contains(text), qPrintable(stored.join(" | ")));
        QCOMPARE(second.state(), QProcess::Running);
        QCOMPARE(::kill(static_cast<pid_t>(second.processId()), SIGTERM), 0);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
    }

    // A quit (SIGTERM, as at a logout) while the history file still can't be written loses the
    // copy kept meanwhile, as the notice said; the next start says so, and once.
    void quitWhileTheHistoryFileCannotBeWrittenIsToldAtTheNextStart() {
        RunningTandle first;
        QVERIFY2(first.start(), qPrintable(first.failure));
        QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
        QVERIFY(first.program.waitForFinished(20000));
        QCOMPARE(first.program.exitCode(), 0);

        ImmutableFile frozen(first.database);
        if (!frozen.isSet())
            QSKIP("this file system has no immutable flag");
        Child second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        startTandle(second, first.home);
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(programHasWindow(second.processId()), 20000);
        QByteArray output;
        ClipboardOffers clipboard;
        const QString copy = QStringLiteral("copied while read-only · 只读 🌙");
        QVERIFY(ClipboardOffers::handedOver(clipboard.offer(copy)));
        QVERIFY2(outputHolds(second, output, "History write failed: the history file is read-only"),
                 output.constData());
        QCOMPARE(::kill(static_cast<pid_t>(second.processId()), SIGTERM), 0);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        frozen.release();

        const QByteArray lost = "Tandle was quit while the history couldn't be saved: one change "
                                "made meanwhile was lost. Copy again what you need";
        for (int start = 0; start < 2; ++start) {
            Child next;
            next.setProcessChannelMode(QProcess::MergedChannels);
            startTandle(next, first.home);
            QVERIFY(next.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(programHasWindow(next.processId()), 20000);
            QByteArray said;
            // Told at the first start after the quit only.
            QCOMPARE(outputHolds(next, said, lost, start == 0 ? 20000 : 1000), start == 0);
            QCOMPARE(::kill(static_cast<pid_t>(next.processId()), SIGTERM), 0);
            QVERIFY(next.waitForFinished(20000));
            QCOMPARE(next.exitCode(), 0);
        }
        QVERIFY(!storedTexts(first.database).contains(copy));
    }

    // Another program makes the history's shared-memory file immutable while the program runs
    // (SQLite has it mapped: a write into it would end the program): the next copy is refused
    // and kept, and once the flag is gone it is written while the program runs, the next copies
    // too.
    void copiesRefusedWhileTheSharedMemoryFileIsImmutableReachTheHistoryOnceItCanBe() {
        RunningTandle tandle;
        tandle.keepOutput = true;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        ClipboardOffers clipboard;
        const QStringList copies = {QStringLiteral("copied before · раньше"),
                                    QStringLiteral("copied while frozen · 冻结"),
                                    QStringLiteral("copied after · بعد")};
        QVERIFY(ClipboardOffers::handedOver(clipboard.offer(copies[0])));
        QTRY_VERIFY_WITH_TIMEOUT(storedTexts(tandle.database).contains(copies[0]), 20000);

        ImmutableFile frozen(tandle.database.string() + "-shm");
        if (!frozen.isSet())
            QSKIP("this file system has no immutable flag");
        QVERIFY(ClipboardOffers::handedOver(clipboard.offer(copies[1])));
        QByteArray output;
        QVERIFY2(outputHolds(tandle.program, output,
                             "History write failed: the history's shared-memory file can't be "
                             "written"),
                 output.constData());
        QCOMPARE(tandle.program.state(), QProcess::Running);
        frozen.release();
        QVERIFY(ClipboardOffers::handedOver(clipboard.offer(copies[2])));
        // By the writer's retry, which comes within its longest wait.
        // Judged below, copy by copy, with what the program said.
        static_cast<void>(QTest::qWaitFor(
            [&] { return storedTexts(tandle.database).size() == copies.size(); }, 30000));
        const QStringList stored = storedTexts(tandle.database);
        output += tandle.program.readAll();
        for (const QString& text : copies)
            QVERIFY2(stored.contains(text),
                     qPrintable(stored.join(" | ") + "\n" + QString::fromUtf8(output)));
        QCOMPARE(tandle.program.state(), QProcess::Running);
        QCOMPARE(::kill(static_cast<pid_t>(tandle.processId()), SIGTERM), 0);
        QVERIFY(tandle.program.waitForFinished(20000));
        QCOMPARE(tandle.program.exitCode(), 0);
    }

    // A run killed leaves its log and shared-memory file; the shared memory made immutable, the
    // next start opens the history read-only and says which file can't be written. Once the flag
    // is gone, the next copy has the history opened for writing: the copy kept meanwhile and it
    // reach the file, the program says so once, and then it sleeps.
    void sharedMemoryImmutableAtTheStartIsWrittenOnceFreedAndTheProgramThenSleeps() {
        RunningTandle first;
        startCopyAndKill(first);
        if (QTest::currentTestFailed())
            return;
        const std::filesystem::path sharedMemory = first.database.string() + "-shm";
        QVERIFY(std::filesystem::exists(sharedMemory));
        QVERIFY(std::filesystem::exists(first.database.string() + "-wal"));

        ImmutableFile frozen(sharedMemory);
        if (!frozen.isSet())
            QSKIP("this file system has no immutable flag");
        Child second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        startTandle(second, first.home);
        QVERIFY(second.waitForStarted());
        QByteArray output;
        QVERIFY2(outputHolds(second, output,
                             "The history's shared-memory file cannot be written; the history is "
                             "opened read-only: " +
                                 QByteArray::fromStdString(sharedMemory.string())),
                 output.constData());
        QTRY_VERIFY_WITH_TIMEOUT(programHasWindow(second.processId()), 20000);
        ClipboardOffers clipboard;
        const QStringList copies = {QStringLiteral("copied while frozen · 冻结"),
                                    QStringLiteral("copied once freed · освобождён")};
        // A copy made before the program watches the clipboard was there at its start and is
        // not recorded: offered again until the program has refused to write it.
        bool refused = false;
        for (int offer = 0; offer < 3 && !refused; ++offer) {
            QVERIFY(ClipboardOffers::handedOver(clipboard.offer(copies[0])));
            refused = outputHolds(second, output, "History write failed", 5000);
        }
        QVERIFY2(refused, output.constData());
        frozen.release();
        QVERIFY(!frozen.isSet());
        QVERIFY(ClipboardOffers::handedOver(clipboard.offer(copies[1])));
        QVERIFY2(outputHolds(second, output, "History is saved again"), output.constData());
        // The writer's retry may have opened it before the second copy was recorded.
        const QStringList all = copies + QStringList{copiedBeforeTheKill};
        static_cast<void>(QTest::qWaitFor(
            [&] {
                const QStringList stored = storedTexts(first.database);
                return std::all_of(all.begin(), all.end(),
                                   [&](const QString& text) { return stored.contains(text); });
            },
            20000));
        const QStringList stored = storedTexts(first.database);
        output += second.readAll();
        for (const QString& text : all)
            QVERIFY2(stored.contains(text),
                     qPrintable(stored.join(" | ") + "\n" + QString::fromUtf8(output)));

        // Settled: the toast that told it has faded out, and the log of the copies has been
        // folded once the writer was idle.
        QTest::qWait(settleMilliseconds);
        const double cpuBefore = cpuSeconds(second.processId());
        QTest::qWait(10000);
        const double cpu = cpuSeconds(second.processId()) - cpuBefore;
        output += second.readAll();
        qInfo("CPU in the 10 s after the history was saved again: %.3f s", cpu);
        QVERIFY2(cpu >= 0 && cpu < 0.1, qPrintable(QString::number(cpu)));
        QCOMPARE(output.count("The history's shared-memory file can be written again"), 1);
        QCOMPARE(output.count("cannot be written"), 1);
        QCOMPARE(output.count("History is saved again"), 1);
        QCOMPARE(second.state(), QProcess::Running);
        QCOMPARE(::kill(static_cast<pid_t>(second.processId()), SIGTERM), 0);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
    }

    // A copy made just before the stop is read and stored on the way out, not dropped.
    void copyMadeJustBeforeASignalIsStoredBeforeTheEnd() {
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        const QString text = QStringLiteral("copied as the session ends · آخر نسخة · 最后 🌙");
        QVERIFY(copyWithXclip(tandle.home, text));
        QCOMPARE(::kill(static_cast<pid_t>(tandle.processId()), SIGTERM), 0);
        QVERIFY(tandle.program.waitForFinished(20000));
        QCOMPARE(tandle.program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tandle.program.exitCode(), 0);
        QCOMPARE(storedTexts(tandle.database), QStringList{text});
    }
};

static int runTandleInstanceX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QCoreApplication, TandleInstanceX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleInstanceX11Test, runTandleInstanceX11Test);

#include "TandleInstanceX11Test.moc"
