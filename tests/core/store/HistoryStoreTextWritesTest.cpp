// Edits of large texts: shown at once, compared and written on the worker, read from memory
// until then; and changes of other fields of a large row kept without its text.
#include "tests/core/store/HistoryStoreFixture.h"

#include "core/support/Unicode.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

namespace tandle::test {
namespace {

// An ASCII log above HistoryStore::largeTextBytes: its case changes keep its size.
std::string largeLog() {
    std::string text;
    while (text.size() < std::size_t(HistoryStore::largeTextBytes) + 1000)
        text += "2024-03-01 12:00:00 info request handled in 12 ms\n";
    return text;
}

// Another program's write lock on the history file: every write of the store fails meanwhile.
class WriteLock {
public:
    explicit WriteLock(const std::filesystem::path& file) {
        sqlite3_open(file.c_str(), &db_);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock() {
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

class TextWrites : public HistoryStoreFixture {
protected:
    void SetUp() override {
        log = largeLog();
        seed({textRecord("a note", start), textRecord(log, start + 1)});
        openStore();
        listed = store->items.get()[0];
        ASSERT_TRUE(listed.isTextTruncated);
    }
    // Large texts are compared by hand: a failure must not print megabytes. The file as it is
    // now, whatever the writer has queued still.
    bool storedTextIs(const std::string& text) {
        const auto row = storedRowNow(listed.id);
        return row && row->text == text;
    }
    // A copy: an operation given a record of the window may change the window.
    ClipboardItem shown() const { return store->items.get()[0]; }

    std::string log;
    ClipboardItem listed;
};

// The uppercased log keeps its size: the store does not read the stored text whole to compare
// it. Its beginning shows at once, every read of it answers the edit, and the file holds it once
// the writer has compared and written it.
TEST_F(TextWrites, CaseChangeOfALargeTextIsShownAtOnceAndWrittenByTheWriter) {
    const std::string upper = unicode::toUpper(log);
    ASSERT_EQ(upper.size(), log.size());
    store->updateText(listed, upper);

    EXPECT_TRUE(shown().isTextTruncated);
    EXPECT_EQ(shown().text, upper.substr(0, 500));
    EXPECT_TRUE(storedTextIs(log)) << "written during the call";
    EXPECT_EQ(store->pendingWriteCount(), 1u);
    EXPECT_TRUE(store->fullTextIsLarge(shown()));
    EXPECT_EQ(store->textHead(shown(), 20)->text, upper.substr(0, 20));
    EXPECT_TRUE(store->fullText(shown()) == upper);
    FullText loaded;
    store->loadFullText(shown(), [&loaded](FullText t) { loaded = std::move(t); });
    const auto later = store->largeFullText(shown());
    ASSERT_TRUE(later);
    std::string scanned;
    store->scanFullText(
        shown(),
        [&scanned](std::string_view piece) {
            scanned += piece;
            return true;
        },
        [](bool) {});
    // What the reads apart hand over is the edit, though the file still holds the old text: the
    // write, queued first, has not run.
    for (int read = 0; read < 3; ++read)
        ASSERT_TRUE(executor.runNewestBackground());
    executor.runMain();
    EXPECT_TRUE(storedTextIs(log));
    EXPECT_EQ(store->pendingWriteCount(), 1u);
    EXPECT_TRUE(loaded == FullText::of(upper));
    EXPECT_TRUE(later->get() == upper);
    EXPECT_TRUE(scanned == upper);

    executor.drain();
    EXPECT_TRUE(storedTextIs(upper));
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_TRUE(store->fullText(shown()) == upper);
    // A page read from the file lists what was written.
    store->resetToInitialPage();
    EXPECT_EQ(store->items.get()[0].text, upper.substr(0, 500));
}

// Edits that follow each other before the worker has written the first: the last one stands,
// whether the first write waits or has already landed its answer.
TEST_F(TextWrites, TheLastOfEditsMadeInTurnIsTheOneKept) {
    const std::string lower = log + " lower";
    const std::string upper = unicode::toUpper(log);
    store->updateText(listed, lower);
    store->updateText(shown(), upper);
    EXPECT_EQ(shown().text, upper.substr(0, 500));
    executor.drain();
    EXPECT_TRUE(storedTextIs(upper));

    store->updateText(shown(), lower);
    executor.runBackground(); // written; its answer waits on the main queue
    store->updateText(shown(), "short again");
    EXPECT_EQ(shown().text, "short again");
    EXPECT_FALSE(shown().isTextTruncated);
    executor.drain();
    EXPECT_TRUE(storedTextIs("short again"));
    EXPECT_EQ(store->pendingWriteCount(), 0u);
}

// Saving the text unchanged (the editor's save without an edit) writes nothing.
TEST_F(TextWrites, AnUnchangedLargeTextIsComparedApartAndNotWritten) {
    store->setBusyTimeout(1);
    const WriteLock lock(dir / "history.sqlite3");
    store->updateText(listed, log);
    executor.drain();
    // Any write would have failed on the lock and been kept for later.
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_TRUE(storedTextIs(log));
}

// The file refuses the write: the edit is kept in memory, read from there, and written by the
// retry; nothing of it is lost.
TEST_F(TextWrites, AnEditTheFileRefusesIsKeptAndWrittenLater) {
    const std::string upper = unicode::toUpper(log);
    store->setBusyTimeout(1);
    {
        const WriteLock lock(dir / "history.sqlite3");
        store->updateText(listed, upper);
        executor.drain();
        EXPECT_EQ(store->pendingWriteCount(), 1u);
        EXPECT_TRUE(store->fullText(shown()) == upper);
    }
    EXPECT_TRUE(storedTextIs(log));
    store->retryPendingWrites();
    settle();
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_TRUE(storedTextIs(upper));
}

// The store ends (the program quits) before the worker has run: the edit is written then.
TEST_F(TextWrites, AnEditStillOnItsWayIsWrittenAtTheEnd) {
    const std::string upper = unicode::toUpper(log);
    store->updateText(listed, upper);
    store.reset();
    EXPECT_TRUE(storedTextIs(upper));
    executor.drain(); // the worker's turn comes too late: it does nothing
    EXPECT_TRUE(storedTextIs(upper));
}

// The edit not begun goes with the row: only the delete is left to write.
TEST_F(TextWrites, DeletingARowWhoseEditIsOnItsWayLeavesNothing) {
    store->updateText(listed, unicode::toUpper(log));
    store->deleteItem(shown());
    EXPECT_EQ(store->pendingWriteCount(), 1u);
    executor.drain();
    EXPECT_FALSE(storedRow(listed.id).has_value());
    EXPECT_EQ(store->pendingWriteCount(), 0u);
}

// Starring a large row while the file refuses writes keeps the star for later, with the row as
// a page lists it: its text is neither read whole nor held, and still read from the file.
TEST_F(TextWrites, AStarTheFileRefusesIsKeptWithoutTheLargeText) {
    store->setBusyTimeout(1);
    {
        const WriteLock lock(dir / "history.sqlite3");
        store->toggleFavorite(listed);
        executor.drain();
        ASSERT_EQ(store->pendingWriteCount(), 1u);
        EXPECT_TRUE(store->item(listed.id)->isFavorite);
        // Read from the file, off the main thread: the held row has only its beginning.
        EXPECT_TRUE(store->fullTextIsLarge(shown())) << "the whole text is held for a star";
        EXPECT_EQ(store->textHead(shown(), 20)->text, log.substr(0, 20));
        EXPECT_TRUE(store->fullText(shown()) == log);
        // An edit of the row meanwhile is held with it, whole.
        store->updateText(shown(), "edited while refused");
        EXPECT_EQ(store->item(listed.id)->text, "edited while refused");
    }
    store->retryPendingWrites();
    const auto row = storedRow(listed.id);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->isFavorite);
    EXPECT_EQ(row->text, "edited while refused");
}

TEST_F(TextWrites, AStarOfALargeRowKeptForLaterLeavesItsTextWhole) {
    store->setBusyTimeout(1);
    {
        const WriteLock lock(dir / "history.sqlite3");
        store->toggleFavorite(listed);
        // A copy that begins as the held beginning does is another text.
        store->addText(*store->item(listed.id)->text, std::nullopt, std::nullopt);
        executor.drain();
    }
    store->retryPendingWrites();
    const auto row = storedRow(listed.id);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->isFavorite);
    EXPECT_TRUE(row->text == log);
    EXPECT_EQ(storedCount(), 3);
}

} // namespace
} // namespace tandle::test
