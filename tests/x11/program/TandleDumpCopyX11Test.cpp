#include "core/storage/SQLiteHistoryDatabase.h"
#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace tandle;
using namespace tandle::test;

namespace {

// The text that only entry i of the history holds.
QString entry(int i) {
    return QString::asprintf("entry #%05d# of the history", i);
}

// A history the program wrote and indexed, from which the user deleted an item 100 rows back
// and then copied five texts without a search, copied through SQL text as a backup recipe does
// (`sqlite3 h.sqlite3 .dump | sqlite3 copy.sqlite3`) to `database`: the copy numbers every row
// past the deleted one anew.
bool writeDumpCopy(const std::filesystem::path& original, const std::filesystem::path& database) {
    constexpr int rows = 2000;
    {
        SQLiteHistoryDatabase db(original);
        if (db.open())
            return false;
        std::vector<ClipboardItem> history;
        for (int i = 0; i < rows; ++i) {
            ClipboardItem item;
            item.id = Uuid::generate();
            item.kind = ItemKind::text;
            item.text = entry(i).toStdString();
            item.createdAt = Date{1'600'000'000.0 + i};
            history.push_back(std::move(item));
        }
        if (!db.insertBatch(history))
            return false;
        // Built as the program's writer builds it, between its changes.
        while (db.searchIndexBuildOwed() && db.runUpkeepSlice().more) {
        }
        if (!db.deleteItem(history[rows - 100].id))
            return false;
        for (int i = 0; i < 5; ++i) {
            ClipboardItem copy;
            copy.id = Uuid::generate();
            copy.kind = ItemKind::text;
            copy.text = "copied later " + std::to_string(i);
            copy.createdAt = Date{1'600'000'000.0 + rows + i};
            if (!db.insert(copy))
                return false;
        }
    }
    std::filesystem::create_directories(database.parent_path());
    return std::system(
               ("sqlite3 '" + original.string() + "' .dump | sqlite3 '" + database.string() + "'")
                   .c_str()) == 0;
}

} // namespace

// The whole program under a window manager, started on a history copied through a dump: a row
// the copy numbered anew is found by its text and pasted back, as every row is, whether the
// search runs before the program has compared its index with the rows or after.
class TandleDumpCopyX11Test : public ProgramFixture {
    Q_OBJECT

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY(writeDumpCopy(tandle_.home / "original.sqlite3", tandle_.database));
        QVERIFY2(startProgram({{}, {60, 400}, QPoint(5, 790)}), qPrintable(failure_));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    void aRowNumberedAnewIsFoundAndPasted() {
        for (const int i : {1950, 1999}) {
            editor_.clear();
            QVERIFY(summon());
            const QString token = entry(i).mid(6, 7); // "#01950#"
            QVERIFY(xdotool({"type", "--delay", "20", token}));
            QVERIFY(xdotool({"key", "Return"}));
            QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
            QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), entry(i), patience);
        }
    }
};

static int runTandleDumpCopyX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleDumpCopyX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleDumpCopyX11Test, runTandleDumpCopyX11Test);

#include "TandleDumpCopyX11Test.moc"
