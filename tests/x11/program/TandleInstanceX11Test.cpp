#include "TandleProcess.h"
#include "support/QtTestRegistry.h"
#include "x11/platform/X11TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <fstream>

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

// One running program per user: a second start, and stopping by a signal.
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
        QVERIFY(!std::filesystem::exists(tandle.home / "data" / "tandle" / "tandle.lock"));
    }

    // A copy made just before the stop is read and stored on the way out, not dropped.
    void copyMadeJustBeforeASignalIsStoredBeforeTheEnd() {
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        const QString text = QStringLiteral("copied as the session ends · آخر نسخة · 最后 🌙");
        const auto copy = tandle.home / "last-copy.txt";
        std::ofstream(copy, std::ios::binary) << text.toStdString();
        QCOMPARE(QProcess::execute("xclip", {"-selection", "clipboard", "-i",
                                             QString::fromStdString(copy.string())}),
                 0);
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
