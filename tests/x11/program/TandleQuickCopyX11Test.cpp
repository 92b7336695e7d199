#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace tandle::test;

namespace {

// The texts of the history, newest first; empty while the file is busy.
QStringList recordedTexts(const std::filesystem::path& database) {
    QStringList texts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT text FROM items ORDER BY created_at DESC", -1,
                               &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const auto* text = sqlite3_column_text(statement, 0);
                texts << QString::fromUtf8(text ? reinterpret_cast<const char*>(text) : "");
            }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return texts;
}

// The first line of each of the `count` newest texts, newest first: a large text is not read.
QStringList newestBeginnings(const std::filesystem::path& database, int count) {
    QStringList texts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT substr(text, 1, 200) FROM items ORDER BY created_at DESC "
                               "LIMIT ?1",
                               -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_int(statement, 1, count);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const auto* text = sqlite3_column_text(statement, 0);
                texts << QString::fromUtf8(text ? reinterpret_cast<const char*>(text) : "")
                             .section('\n', 0, 0);
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return texts;
}

// When the row with this text was last copied, in microseconds; -1 while it cannot be read.
long long copiedAt(const std::filesystem::path& database, const QString& text) {
    return historyNumber(database,
                         "SELECT CAST(created_at * 1000000 AS INTEGER) FROM items WHERE text = ?1",
                         text)
        .value_or(-1);
}

} // namespace

// The whole program under a window manager while another application copies in quick
// succession: every copy that stays on the clipboard for a tenth of a second or more gets its
// row, once, however soon the next copy replaces it (also while the program still makes a large
// copy's row), and a row the program writes back to the clipboard is not recorded again.
class TandleQuickCopyX11Test : public ProgramFixture {
    Q_OBJECT
    std::vector<std::unique_ptr<Child>> owners_;

    // Another application takes the clipboard with `text`; true once it owns it. It keeps the
    // clipboard until the next copy takes it over.
    bool otherCopies(const QString& text) {
        auto owner = std::make_unique<Child>();
        owner->start(TANDLE_CLIPBOARD_OWNER,
                     {"--offer", "UTF8_STRING", text, "--offer", "text/plain", text});
        const bool ready =
            owner->waitForReadyRead(patience) && owner->readLine().startsWith("ready");
        owners_.push_back(std::move(owner));
        return ready;
    }

    // A copy left on the clipboard, as a person leaves one: once it has its row, the program
    // has examined every change before it.
    bool settledWith(const QString& text) {
        return otherCopies(text) &&
               QTest::qWaitFor([&] { return itemsWithText(tandle_.database, text) == 1; },
                               patience);
    }

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(startProgram({{}, {60, 400}, QPoint(5, 790)}), qPrintable(failure_));
    }

    void cleanupTestCase() {
        owners_.clear();
        QCOMPARE(tandle_.state(), QProcess::Running);
    }

    void everyCopyThatStaysATenthOfASecondIsRecordedOnce() {
        // How long each copy stays before the next one replaces it, in milliseconds: all of
        // them shorter than the 0.5 s between two polls.
        const int stays[] = {100, 300, 120, 250, 100, 180, 140, 300, 110, 220, 160, 100};
        QStringList expected; // newest first
        for (std::size_t i = 0; i < std::size(stays); ++i) {
            const QString text = QStringLiteral("quick copy %1 · نسخة · 🌱").arg(i);
            QVERIFY(otherCopies(text));
            expected.prepend(text);
            QTest::qWait(stays[i]); // the copy's time on the clipboard, not a wait for an outcome
        }
        const QString left = QStringLiteral("left on the clipboard");
        QVERIFY(settledWith(left));
        expected.prepend(left);
        QCOMPARE(recordedTexts(tandle_.database), expected);
    }

    // The popover writes an older row back to the clipboard and pastes it; had the program
    // recorded its own write, the row would have come to the top with a new time.
    void rowWrittenBackIsNotRecordedAgain() {
        const QStringList before = recordedTexts(tandle_.database);
        QVERIFY(before.size() > 4);
        const QString chosen = before[4]; // Ctrl+5 pastes the fifth row
        const long long chosenAt = copiedAt(tandle_.database, chosen);
        QVERIFY(chosenAt > 0);

        editor_.clear();
        QVERIFY(summon());
        QVERIFY(xdotool({"key", "ctrl+f", "ctrl+5"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), chosen, patience);

        const QString next = QStringLiteral("copied after the paste");
        QVERIFY(settledWith(next));
        QCOMPARE(recordedTexts(tandle_.database), QStringList{next} + before);
        QCOMPARE(copiedAt(tandle_.database, chosen), chosenAt);
    }

    // Copies made right after the program has read a large one, each replaced by the next
    // within a fraction of a second, while the program still makes the large copy's row: each
    // gets its row, in order, after the large one.
    void copiesRightAfterALargeOneAreEachRecorded() {
        const auto large = tandle_.home / "large.txt";
        {
            std::ofstream out(large, std::ios::binary);
            out << "A large copy before quick ones · 大\n";
            for (int line = 0; out.tellp() < std::streamoff(20'000'000); ++line)
                out << "2026-12-14 12:00:00 worker " << line << " finished a task in 12 ms\n";
        }
        auto owner = std::make_unique<Child>();
        owner->start(TANDLE_CLIPBOARD_OWNER,
                     {"--report", "--chunk", "4194304", "--offer-file", "UTF8_STRING",
                      QString::fromStdString(large.string())});
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] { return (said += owner->readAllStandardOutput()).contains("sent UTF8_STRING"); },
            patience));
        owners_.push_back(std::move(owner));
        // The program has the whole text now, and makes its row meanwhile.
        const int stays[] = {20, 130, 120, 150, 140, 125};
        QStringList expected; // newest first
        for (std::size_t i = 0; i < std::size(stays); ++i) {
            QTest::qWait(stays[i]); // the previous copy's time on the clipboard
            const QString text = QStringLiteral("right after the large copy %1 · 🌱").arg(i);
            QVERIFY(otherCopies(text));
            expected.prepend(text);
        }
        // The last quick copy stays as long as the others before the one left replaces it: one
        // replaced at once is superseded, not a copy the user made.
        QTest::qWait(120);
        const QString left = QStringLiteral("left after the quick ones");
        QVERIFY(settledWith(left));
        expected.prepend(left);
        expected << QStringLiteral("A large copy before quick ones · 大");
        QCOMPARE(newestBeginnings(tandle_.database, int(expected.size())), expected);
    }

    // A large copy followed at once by a short one, twenty times: the clipboard changes hands
    // as soon as the large copy's owner has sent its last bytes, and that owner goes. Every
    // large copy gets its row, below the short one that followed it.
    void largeCopyFollowedAtOnceIsRecorded() {
        const auto large = tandle_.home / "large-then-short.txt";
        QStringList expected; // newest first
        for (int round = 0; round < 20; ++round) {
            const QString first = QStringLiteral("large copy %1 followed at once · 大").arg(round);
            {
                std::ofstream out(large, std::ios::binary | std::ios::trunc);
                out << first.toStdString() << '\n';
                for (int line = 0; out.tellp() < std::streamoff(20'000'000); ++line)
                    out << "2026-12-14 12:00:00 worker " << line << " finished a task in 12 ms\n";
            }
            const QString next = QStringLiteral("short copy %1 right after it").arg(round);
            auto owner = std::make_unique<Child>();
            owner->start(TANDLE_CLIPBOARD_OWNER,
                         {"--report", "--chunk", "4194304", "--offer-file", "UTF8_STRING",
                          QString::fromStdString(large.string()), "--then-offer", "UTF8_STRING",
                          next});
            QByteArray said;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return (said += owner->readAllStandardOutput()).contains("sent UTF8_STRING");
                },
                patience));
            owners_.push_back(std::move(owner));
            QVERIFY2(QTest::qWaitFor([&] { return itemsWithText(tandle_.database, next) == 1; },
                                     patience),
                     qPrintable(next));
            expected.prepend(first);
            expected.prepend(next);
        }
        QCOMPARE(newestBeginnings(tandle_.database, int(expected.size())), expected);
    }

    // The same with a large copy its owner marks as a password: the copy that came whole is
    // still that owner's, marker and all, so it gets no row; the short one after it does.
    void secretCopyFollowedAtOnceIsNotRecorded() {
        const auto large = tandle_.home / "secret-then-short.txt";
        const QString secret = QStringLiteral("a large secret followed at once");
        {
            std::ofstream out(large, std::ios::binary | std::ios::trunc);
            out << secret.toStdString() << '\n';
            for (int line = 0; out.tellp() < std::streamoff(20'000'000); ++line)
                out << "secret line " << line << '\n';
        }
        const QString next = QStringLiteral("short copy right after a secret");
        auto owner = std::make_unique<Child>();
        owner->start(TANDLE_CLIPBOARD_OWNER,
                     {"--report", "--chunk", "4194304", "--offer-file", "UTF8_STRING",
                      QString::fromStdString(large.string()), "--offer",
                      "x-kde-passwordManagerHint", "secret", "--then-offer", "UTF8_STRING", next});
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] { return (said += owner->readAllStandardOutput()).contains("sent UTF8_STRING"); },
            patience));
        owners_.push_back(std::move(owner));
        QVERIFY(
            QTest::qWaitFor([&] { return itemsWithText(tandle_.database, next) == 1; }, patience));
        QCOMPARE(newestBeginnings(tandle_.database, 1), QStringList{next});
        QCOMPARE(historyNumber(tandle_.database,
                               "SELECT count(*) FROM items WHERE substr(text, 1, length(?1)) = ?1",
                               secret),
                 std::optional<long long>(0));
    }
};

static int runTandleQuickCopyX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleQuickCopyX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleQuickCopyX11Test, runTandleQuickCopyX11Test);

#include "TandleQuickCopyX11Test.moc"
