#include "TandleProcess.h"
#include "support/QtTestRegistry.h"
#include "x11/platform/X11TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <sqlite3.h>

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
    return QProcess::execute("xclip", {"-selection", "clipboard", "-t", "text/uri-list", "-i",
                                       QString::fromStdString(list.string())}) == 0;
}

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
        constexpr int fileCount = 5000;
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        QVERIFY(copyFilesWithXclip(tandle.home, fileCount));
        if (afterFirstRows)
            QTRY_VERIFY_WITH_TIMEOUT(storedFileRows(tandle.database) > 0, 10000);
        if (signal != 0) {
            QCOMPARE(::kill(static_cast<pid_t>(tandle.processId()), signal), 0);
        } else {
            // The tray icon's menu, opened by a right click; its last entry is "Quit Tandle".
            const QSet<QString> icon = visibleWindows(tandle.processId());
            QCOMPARE(icon.size(), 1);
            QCOMPARE(QProcess::execute("xdotool", {"mousemove", "--window", *icon.begin(), "4", "4",
                                                   "click", "3"}),
                     0);
            QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(tandle.processId()).size(), 2, 10000);
            QCOMPARE(QProcess::execute("xdotool", {"key", "Up", "Return"}), 0);
        }
        QVERIFY(tandle.program.waitForFinished(60000));
        QCOMPARE(tandle.program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tandle.program.exitCode(), 0);
        QCOMPARE(storedFileRows(tandle.database), fileCount);
    }
};

static int runTandleCopyX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QCoreApplication, TandleCopyX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleCopyX11Test, runTandleCopyX11Test);

#include "TandleCopyX11Test.moc"
