// The store left idle after a burst of small copies: the writer folds the short log they left into
// the file, so the end has nothing to write; the fold is the program's own work, never taken for
// another program's change. A quit before that fold folds the log itself.
#include "tests/core/store/HistoryStoreFixture.h"

#include "core/storage/HistoryWriter.h"
#include "core/storage/SessionRecord.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tandle::test {
namespace {

class IdleLog : public HistoryStoreFixture {
protected:
    std::uintmax_t logBytes() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(history.string() + "-wal", error);
        return error ? 0 : size;
    }

    const std::filesystem::path history = dir / "history.sqlite3";
};

TEST_F(IdleLog, SmallCopiesLeaveNoLogOnceTheStoreIsIdleAndTheCloseWritesNothing) {
    openStore();
    store->scheduleStartUpUpkeep();
    settle();
    // A burst: each copy comes before the one ahead of it has been idle long enough.
    for (int i = 0; i < 20; ++i) {
        store->addText("small copy " + std::to_string(i) + " · نسخة قصيرة", "org.gnome.TextEditor",
                       "Text Editor");
        settle();
        executor.advance(1);
    }
    ASSERT_GT(logBytes(), 0u) << "the burst's copies were folded one by one";
    const auto outside = store->outsideVersion();
    int announced = 0;
    auto announcements = store->changed.connect([&announced] { ++announced; });

    executor.advance(HistoryWriter::idleFoldSeconds);
    EXPECT_EQ(logBytes(), 0u) << "the idle store left the copies' log for the close";

    // The reading connection sees the file move: the writer knows the move as its own, so the
    // list is not read again.
    store->resetToInitialPage();
    settle();
    store->resetToInitialPage();
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(store->outsideVersion(), outside);

    const auto folded = historyFile::identityOf(history);
    store->close();
    store.reset();
    const auto closed = historyFile::identityOf(history);
    EXPECT_EQ(closed.size, folded.size) << "the close still had a log to fold";
    EXPECT_EQ(closed.modifiedNanoseconds, folded.modifiedNanoseconds);

    openStore();
    ASSERT_EQ(store->items.get().size(), 20u);
    EXPECT_EQ(store->items.get().front().text, "small copy 19 · نسخة قصيرة");
}

// The texts of every row of a history file, sorted, read on a connection of its own.
std::vector<std::string> textsIn(const std::filesystem::path& file) {
    std::vector<std::string> texts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT text FROM items;", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A quit right after a copy of tens of megabytes, before the writer has folded its log: the quit
// folds it, so the history file copied alone (a backup of it, a folder copied without the log)
// holds every copy of the session, and no log is left with content.
TEST_F(IdleLog, AQuitRightAfterALargeCopyLeavesTheWholeHistoryInTheFileAlone) {
    std::vector<std::string> expected = textsOf(seedTexts(3, "earlier copy "));
    openStore();
    store->scheduleStartUpUpkeep();
    settle();
    for (int i = 0; i < 5; ++i) {
        expected.push_back("small copy " + std::to_string(i) + " · نسخة قصيرة");
        store->addText(expected.back(), "org.gnome.TextEditor", "Text Editor");
        settle();
        executor.advance(1);
    }
    executor.advance(HistoryWriter::idleFoldSeconds);
    ASSERT_EQ(textsIn(history).size(), expected.size());
    expected.push_back(std::string(50 * 1024 * 1024, 'x') + " · большая копия");
    store->addText(expected.back(), "org.gnome.TextEditor", "Text Editor");
    std::sort(expected.begin(), expected.end());
    // The writer writes the copy, and the quit comes before its next turn, the idle fold.
    while (textsIn(history).size() < expected.size() && executor.runNewestBackground()) {
    }
    ASSERT_EQ(textsIn(history).size(), expected.size());
    ASSERT_GT(logBytes(), 50u * 1024 * 1024) << "the copy's log was folded before the quit";
    TempDir before;
    std::filesystem::copy_file(history, before / "history.sqlite3");
    ASSERT_EQ(textsIn(before / "history.sqlite3").size(), expected.size() - 1)
        << "the file alone held the copy before the quit";

    store->close();
    store.reset();
    EXPECT_EQ(logBytes(), 0u) << "the quit left the copy's log beside the file";

    TempDir elsewhere;
    std::filesystem::copy_file(history, elsewhere / "history.sqlite3");
    const auto alone = textsIn(elsewhere / "history.sqlite3");
    ASSERT_EQ(alone.size(), expected.size());
    for (std::size_t i = 0; i < alone.size(); ++i)
        EXPECT_TRUE(alone[i] == expected[i])
            << "row " << i << " of the file alone differs (" << alone[i].size() << " bytes, "
            << expected[i].size() << " expected)";
}

} // namespace
} // namespace tandle::test
