#include "tests/core/store/HistoryStoreFixture.h"

#include "core/storage/SessionRecord.h"
#include "core/support/Log.h"
#include "tests/support/ProcessReads.h"
#include "tests/support/SlowWriteVfs.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;

// A large copy's row is written by the writer; the manual executor holds that write until the
// test runs it, so what the main thread does meanwhile is seen in order, with no timing.
class LargeCopies : public HistoryStoreFixture {
protected:
    static std::string largeText(const std::string& tail) {
        std::string text;
        while (text.size() < 2 * static_cast<std::size_t>(HistoryStore::largeTextBytes))
            text += "2024-03-01 12:00:00 INFO request handled by worker 7 in 12 ms\n";
        return text + tail;
    }
    void reopen() {
        store.reset();
        openStore();
    }

    const std::string large = largeText("end of the log");
};

TEST_F(LargeCopies, SmallCopyMadeBeforeTheWriteIsListedAtOnceAndStoredAfterIt) {
    openStore();
    store->addText(large, "org.gnome.Terminal", "Terminal");
    // addText returned with the row's write still to run.
    ASSERT_EQ(executor.pendingBackground(), 1u);
    const ClipboardItem copied = store->items.get().front();
    EXPECT_TRUE(copied.isTextTruncated);
    EXPECT_EQ(store->fullText(copied), large); // answered from memory
    EXPECT_TRUE(store->fullTextIsLarge(copied));

    clock.advance(10);
    store->addText("a small copy", "org.gnome.TextEditor", "Text Editor");

    EXPECT_THAT(textsOf(store->items.get()), ElementsAre("a small copy", copied.text.value_or("")));
    EXPECT_EQ(inserts, 2);
    EXPECT_EQ(store->totalCount(), 2);
    EXPECT_EQ(storedCountNow(), 0); // neither waited for the file
    EXPECT_EQ(store->pendingWriteCount(), 2u);

    ASSERT_TRUE(executor.runNewestBackground()); // the large row's write
    EXPECT_EQ(storedCountNow(), 1);
    // In the file and still in memory until it lands: counted and listed once.
    EXPECT_EQ(store->totalCount(), 2);
    store->load();
    EXPECT_EQ(store->items.get().size(), 2u);
    executor.drain(); // it lands: the small copy held behind it follows
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_EQ(storedRow(copied.id)->text, large);

    reopen();
    EXPECT_THAT(textsOf(store->items.get()), ElementsAre("a small copy", copied.text.value_or("")));
    EXPECT_EQ(store->fullText(store->items.get()[1]), large);
}

// While the row is being written its connection holds the file's write lock: nothing the main
// thread does meanwhile may wait for it. Here another connection holds the lock and the store
// waits for none, so any write tried now fails at once, and says so in the log.
TEST_F(LargeCopies, NothingWaitsForTheWriteLockWhileTheRowIsBeingWritten) {
    seedTexts(1, "older ");
    openStore();
    store->addText(large, "org.gnome.Terminal", "Terminal");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "history.sqlite3").c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    store->setBusyTimeout(0);
    std::vector<std::string> errors;
    const auto previous =
        Log::setSink([&errors](LogLevel level, std::string_view, std::string_view m) {
            if (level == LogLevel::error)
                errors.emplace_back(m);
        });

    clock.advance(1);
    store->addText("small", "org.gnome.TextEditor", "Text Editor");
    const ClipboardItem small = store->items.get().front();
    store->toggleFavorite(small);
    const CustomTag tag = store->createTag("notes");
    store->setItemTag(small, tag.id);
    store->updateText(small, "small, edited");
    store->deleteItem(store->items.get().back()); // "older 0", in the file
    const auto copiedFile = dir / "copied.txt";
    std::ofstream(copiedFile) << "file";
    clock.advance(1);
    store->addFile(copiedFile, "org.gnome.Nautilus", "Files");

    Log::setSink(previous);
    EXPECT_THAT(errors, ::testing::IsEmpty());
    EXPECT_EQ(store->items.get().size(), 3u);
    sqlite3_exec(writer, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close_v2(writer);
    store->setBusyTimeout(SQLiteHistoryDatabase::defaultBusyTimeoutMilliseconds);
    executor.drain();

    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_EQ(storedCount(), 3);
    const auto row = storedRow(small.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text, "small, edited");
    EXPECT_TRUE(row->isFavorite);
    EXPECT_EQ(row->folderID, tag.id);
    reopen();
    const auto& window = store->items.get();
    ASSERT_EQ(window.size(), 3u);
    EXPECT_EQ(window[0].fileName, "copied.txt");
    EXPECT_EQ(window[1].id, small.id);
    EXPECT_EQ(store->fullText(window[2]), large);
}

// The same text again, a star and a tag while the row is being written reach the file with it.
TEST_F(LargeCopies, ChangesAndTheSameTextAgainDuringTheWriteReachTheRow) {
    openStore();
    const CustomTag tag = store->createTag("logs");
    store->addText(large, "org.gnome.Terminal", "Terminal");
    const ClipboardItem copied = store->items.get().front();
    store->toggleFavorite(copied);
    store->setItemTag(copied, tag.id);
    clock.advance(10);
    store->addText("in between", std::nullopt, std::nullopt);
    clock.advance(10);
    store->addText(large, "org.gnome.Console", "Console");

    ASSERT_EQ(store->items.get().size(), 2u);
    EXPECT_EQ(store->items.get().front().id, copied.id);
    executor.drain();

    const auto row = storedRow(copied.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text, large);
    EXPECT_TRUE(row->isFavorite);
    EXPECT_EQ(row->folderID, tag.id);
    EXPECT_EQ(row->sourceBundleID, "org.gnome.Console");
    EXPECT_EQ(row->createdAt, store->items.get().front().createdAt);
    EXPECT_EQ(storedCount(), 2);
    // Listed for the search index as it landed: found, if need be by a reading apart.
    store->search("end of the log");
    executor.drain();
    EXPECT_THAT(textsOf(store->search("end of the log")), ElementsAre(copied.text.value_or("")));
}

// A delete wins whether it comes before the write has run or after, before it has landed.
TEST_F(LargeCopies, DeletedDuringItsWriteTheRowDoesNotStay) {
    for (const bool writeRanFirst : {false, true}) {
        SCOPED_TRACE(writeRanFirst ? "write ran, not landed" : "write not run");
        openStore();
        store->clearAll();
        store->addText(large, "org.gnome.Terminal", "Terminal");
        clock.advance(1);
        store->addText("kept", std::nullopt, std::nullopt);
        if (writeRanFirst) {
            ASSERT_TRUE(executor.runNewestBackground());
        }
        store->deleteItem(store->items.get()[1]);
        EXPECT_THAT(textsOf(store->items.get()), ElementsAre("kept"));
        EXPECT_EQ(store->totalCount(), 1);
        executor.drain();
        EXPECT_EQ(storedCount(), 1);
        reopen();
        EXPECT_THAT(textsOf(store->items.get()), ElementsAre("kept"));
        store.reset();
    }
}

TEST_F(LargeCopies, WriteTheFileRefusesIsKeptAndRetried) {
    openStore();
    std::vector<std::string> notices;
    store->setStorageNoticeHandler(
        [&notices](const StorageNotice& notice) { notices.push_back(notice.text()); });
    store->setPageLimit(storedPageCount()); // the disk is full for the large row
    store->addText(large, "org.gnome.Terminal", "Terminal");
    const ClipboardItem copied = store->items.get().front();
    executor.drain();

    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(store->pendingWriteCount(), 1u);
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(store->fullText(copied), large);
    clock.advance(1);
    // Not held behind it: a small copy fits where the large one does not.
    store->addText("after it", std::nullopt, std::nullopt);
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(store->pendingWriteCount(), 1u);

    store->setPageLimit(1'000'000'000);
    store->retryPendingWrites();
    EXPECT_EQ(storedRow(copied.id)->text, large);
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    reopen();
    EXPECT_THAT(textsOf(store->items.get()), ElementsAre("after it", copied.text.value_or("")));
}

enum class ClearOfTheCopy { all, source, unprotected };

class ClearDuringARefusedWrite : public LargeCopies,
                                 public ::testing::WithParamInterface<ClearOfTheCopy> {
protected:
    void clear() {
        switch (GetParam()) {
        case ClearOfTheCopy::all:
            store->clearAll();
            break;
        case ClearOfTheCopy::source:
            store->clearSource(std::string("org.gnome.Terminal"));
            break;
        case ClearOfTheCopy::unprotected:
            EXPECT_EQ(store->clearUnprotected(), 1);
            break;
        }
    }
};

// The copy is being written when the user clears the history, and the file then refuses it (the
// disk fills up part way): the clear is written meanwhile, and the copy, written once there is
// room, must not bring the row back.
TEST_P(ClearDuringARefusedWrite, TheCopyDoesNotComeBack) {
    SlowWriteVfs disk;
    openStore();
    // Room for part of the copy only: more than the connection's page cache holds, so that
    // pages go to the file before the write is refused.
    store->setPageLimit(storedPageCount() + 1500);
    std::string huge;
    while (huge.size() < 8'000'000)
        huge += "2024-03-01 12:00:00 INFO request handled by worker 7 in 12 ms · запрос\n";
    store->addText(std::move(huge), "org.gnome.Terminal", "Terminal");
    disk.beforeNextWrite([this] { clear(); });
    settle();
    EXPECT_EQ(store->pendingWriteCount(), 2u) << "the copy, and what deletes it once written";
    EXPECT_TRUE(store->items.get().empty());
    EXPECT_EQ(store->totalCount(), 0);

    store->setPageLimit(1'000'000'000);
    store->retryPendingWrites();
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    reopen();
    EXPECT_TRUE(store->items.get().empty());
    store.reset();
}

INSTANTIATE_TEST_SUITE_P(Clears, ClearDuringARefusedWrite,
                         ::testing::Values(ClearOfTheCopy::all, ClearOfTheCopy::source,
                                           ClearOfTheCopy::unprotected),
                         [](const auto& info) {
                             switch (info.param) {
                             case ClearOfTheCopy::all:
                                 return std::string("all");
                             case ClearOfTheCopy::source:
                                 return std::string("oneApplication");
                             case ClearOfTheCopy::unprotected:
                                 return std::string("unprotected");
                             }
                             return std::string();
                         });

// Quitting waits for a write that has begun and writes one that has not, with what waits behind.
TEST_F(LargeCopies, QuitDuringTheWriteLosesNothing) {
    for (const bool writeRanFirst : {false, true}) {
        SCOPED_TRACE(writeRanFirst ? "write ran, not landed" : "write not run");
        openStore();
        store->clearAll();
        store->addText(large, "org.gnome.Terminal", "Terminal");
        store->toggleFavorite(store->items.get().front());
        clock.advance(1);
        store->addText("copied last", std::nullopt, std::nullopt);
        if (writeRanFirst) {
            ASSERT_TRUE(executor.runNewestBackground());
        }
        store->close();
        store.reset();
        executor.drain(); // what is left of the store's tasks finds it gone

        openStore();
        ASSERT_EQ(store->items.get().size(), 2u);
        EXPECT_EQ(store->items.get()[0].text, "copied last");
        EXPECT_TRUE(store->items.get()[1].isFavorite);
        EXPECT_EQ(store->fullText(store->items.get()[1]), large);
        store.reset();
    }
}

// Left alone after a large copy, the store folds the log into the file itself: the close finds
// none to fold, and the session it records is the file as it stays.
TEST_F(LargeCopies, AfterALargeCopyTheIdleStoreLeavesNoLogForTheCloseToFold) {
    openStore();
    store->scheduleStartUpUpkeep();
    store->addText("copied first", std::nullopt, std::nullopt);
    settle();
    std::string huge;
    while (huge.size() < 3 * static_cast<std::size_t>(SQLiteHistoryDatabase::foldBytes) / 4)
        huge += large;
    clock.advance(1);
    store->addText(huge, "org.gnome.Terminal", "Terminal");
    settle();
    const auto history = dir / "history.sqlite3";
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(history.string() + "-wal", error), 0u)
        << "the log is left for the close to fold";
    // The file as the fold left it; the close only removes the empty log.
    const auto folded = historyFile::identityOf(history);
    const auto unchanged = [&folded](const historyFile::FileIdentity& identity) {
        return identity.size == folded.size &&
               identity.modifiedNanoseconds == folded.modifiedNanoseconds;
    };

    store->close();
    store.reset();
    EXPECT_TRUE(unchanged(historyFile::identityOf(history))) << "the close still had a log to fold";
    const auto record = historyFile::readSessionRecord(historyFile::sessionRecordPath(history));
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->open);
    EXPECT_TRUE(unchanged(record->identity));
    EXPECT_EQ(record->identity, historyFile::identityOf(history));

    openStore();
    ASSERT_EQ(store->items.get().size(), 2u);
    EXPECT_EQ(store->fullText(store->items.get().front()), huge);
}

// Beside a large row, in the session that wrote it and after a restart, a small copy's write and
// the upkeep after it read nothing of that row: what a copy costs does not grow with other rows.
TEST_F(LargeCopies, SmallCopiesBesideALargeRowReadNoneOfIt) {
    std::string huge;
    while (huge.size() < 8'000'000)
        huge += "2024-03-01 12:00:00 INFO request handled by worker 7 in 12 ms\n";
    openStore();
    store->addText(huge, "org.gnome.Terminal", "Terminal");
    executor.drain();
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "in the session that wrote it");
        if (restarted) {
            reopen();
            executor.drain();
        }
        const auto before = bytesReadSoFar();
        ASSERT_GE(before, 0);
        for (int i = 0; i < 5; ++i) {
            clock.advance(1);
            store->addText("a small copy " + std::to_string(i) + (restarted ? " again" : ""),
                           "org.gnome.TextEditor", "Text Editor");
            executor.drain();
        }
        EXPECT_LT(bytesReadSoFar() - before, 1'000'000);
    }
    EXPECT_EQ(storedCount(), 11);
}

} // namespace
} // namespace tandle::test
