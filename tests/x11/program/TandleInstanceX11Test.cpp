#include "TandleProcess.h"
#include "support/ImmutableFolder.h"
#include "support/QtTestRegistry.h"
#include "x11/platform/X11TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <list>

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

} // namespace

// One running program per user: a second start, a start after a kill, and stopping by a signal.
class TandleInstanceX11Test : public QObject {
    Q_OBJECT
private slots:
    void secondStartShowsTheRunningProgramsPanelAndExits() {
        RunningTandle first;
        QVERIFY2(first.start(), qPrintable(first.failure));
        const auto before = visibleWindows(first.processId());
        QVERIFY(!before.isEmpty());

        Child second;
        startTandle(second, first.home);
        QVERIFY(second.waitForStarted());
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardError().contains("tandle is already running"));

        // The first program shows its panel beside its tray icon, and keeps running.
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(first.processId()).size() > before.size(), 20000);
        QCOMPARE(first.state(), QProcess::Running);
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
        // Closing the history folds its log into the file and removes it; the lock goes too.
        QVERIFY(!std::filesystem::exists(log));
        QVERIFY(std::filesystem::is_empty(runtimeFolder(tandle.home)));
    }

    // Killed, then its data folder made read-only (a full disk, a disk remounted read-only):
    // the next start runs, as no lock of the dead run stands in its way, and the copies made
    // meanwhile reach the history once the folder takes files again, with the last copy of the
    // killed run that only its log held.
    void startAfterAKillInAReadOnlyFolderRunsAndKeepsItsCopies() {
        RunningTandle first;
        QVERIFY2(first.start(), qPrintable(first.failure));
        const QString beforeTheKill = QStringLiteral("copied before the kill · قبل");
        QVERIFY(copyWithXclip(first.home, beforeTheKill));
        QTRY_VERIFY_WITH_TIMEOUT(storedTexts(first.database).contains(beforeTheKill), 10000);
        QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGKILL), 0);
        QVERIFY(first.program.waitForFinished(20000));

        ImmutableFolder frozen(first.home / "data" / "tandle");
        if (!frozen.isSet())
            QSKIP("this file system has no immutable flag");
        std::list<Child> owners;
        auto offer = [&owners](const QString& text) -> Child& {
            Child& owner = owners.emplace_back();
            owner.start(TANDLE_CLIPBOARD_OWNER, {"--offer", "UTF8_STRING", text, "--report"});
            return owner;
        };
        // Once an owner has handed its text over, the program has it.
        auto handedOver = [](Child& owner) {
            QByteArray said;
            return QTest::qWaitFor(
                [&] {
                    return (said += owner.readAllStandardOutput()).contains("sent UTF8_STRING");
                },
                20000);
        };
        // What is on the clipboard at the start is read for the tray's preview once the
        // program watches the clipboard, and is never recorded.
        const QString atTheStart = QStringLiteral("on the clipboard at the start");
        Child& startOwner = offer(atTheStart);
        Child second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        startTandle(second, first.home);
        QVERIFY(second.waitForStarted());
        QVERIFY(handedOver(startOwner));
        QCOMPARE(second.state(), QProcess::Running);

        QStringList copies;
        for (int i = 1; i <= 5; ++i) {
            copies << QStringLiteral("copy %1 while read-only · 只读").arg(i);
            QVERIFY(handedOver(offer(copies.back())));
        }

        frozen.release();
        QCOMPARE(::kill(static_cast<pid_t>(second.processId()), SIGTERM), 0);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        const QStringList stored = storedTexts(first.database);
        QVERIFY2(stored.contains(beforeTheKill), qPrintable(stored.join(" | ")));
        for (const QString& text : copies)
            QVERIFY2(stored.contains(text), qPrintable(stored.join(" | ")));
        QVERIFY(!stored.contains(atTheStart));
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
