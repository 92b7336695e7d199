#include "TandleProcess.h"
#include "support/QtTestRegistry.h"
#include "x11/platform/X11TestMain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <filesystem>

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
};

static int runTandleCopyX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QCoreApplication, TandleCopyX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleCopyX11Test, runTandleCopyX11Test);

#include "TandleCopyX11Test.moc"
