// Another file put at the history's path while the program runs, on a disk with no room left
// for a copy of the history open: the history stays open and the other file untouched until
// there is room.
#include "tests/core/store/ReplacedHistoryFixture.h"
#include "tests/support/KilledHistoryRun.h"

#include "core/storage/SearchIndex.h"
#include "core/support/Log.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

namespace tandle::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

using ReplacedOnAFullDisk = ReplacedHistoryFixture;

TEST_F(ReplacedOnAFullDisk, KeepsTheHistoryOpenLeavesTheOtherFileAloneAndKeepsItOnceThereIsRoom) {
    seedTexts(300, "earlier " + std::string(300, 'e') + " ");
    openWatchedStore();
    store->scheduleStartUpUpkeep();
    settle();
    copy("this session 0 · שלום");
    copy("this session 1");
    const auto other = dir / "history.sqlite3.copy";
    fs::copy_file(historyFile(), other);
    const std::string otherBytes = bytesOf(other);
    fs::rename(other, historyFile());

    disk.setFull(true);
    copy("this session 2, on the full disk");
    executor.advance(HistoryStore::retryIntervalSeconds / 2);
    settle();

    EXPECT_THAT(notices, Contains(HasSubstr("the disk is full; your history stays open")));
    EXPECT_THAT(notices, Not(Contains(HasSubstr("damaged"))));
    EXPECT_TRUE(bytesOf(historyFile()) == otherBytes) << "the file put at the path was changed";
    EXPECT_THAT(textsOf(store->items.get()), Contains(copies.back()));
    const auto toldWhileFull = notices.size();

    disk.setFull(false);
    for (int i = 0; i < 3; ++i) {
        executor.advance(HistoryStore::retryIntervalSeconds);
        settle();
    }
    copy("this session 3, after room was made");

    EXPECT_THAT(notices,
                Contains(AllOf(HasSubstr("Another history file was put in the place of the one "
                                         "open; the open history was kept"),
                               HasSubstr((dir / "history.sqlite3.replacement-").string()))));
    EXPECT_THAT(notices, Not(Contains(HasSubstr("damaged"))));
    EXPECT_GT(notices.size(), toldWhileFull);
    store->close();
    store.reset();

    openWatchedStore();
    EXPECT_EQ(storedCount(), 300 + static_cast<std::int64_t>(copies.size()));
    for (const auto& text : copies)
        EXPECT_EQ(store->filtered(text, ItemCategory::all).size(), 1u) << text;
    // The other file, set aside, is as it was put there.
    std::vector<fs::path> setAside;
    for (const auto& path : filesStartingWith(dir.path(), "history.sqlite3."))
        if (bytesOf(path) == otherBytes)
            setAside.push_back(path);
    EXPECT_EQ(setAside.size(), 1u);
}

// The end comes while the history still waits for room: the file at the path is never read with
// our log, the next start opens it as it is, and the log, with what the session added, is set
// aside whole and told.
TEST_F(ReplacedOnAFullDisk, EndWhileWaitingSetsOurLogAsideAndLeavesTheOtherFileAsItIs) {
    seedTexts(300, "earlier " + std::string(300, 'e') + " ");
    openWatchedStore();
    store->scheduleStartUpUpkeep();
    settle();
    copy("this session 0");
    const auto other = dir / "history.sqlite3.copy";
    fs::copy_file(historyFile(), other);
    const std::string otherBytes = bytesOf(other);
    fs::rename(other, historyFile());
    disk.setFull(true);
    copy("this session 1, on the full disk");
    store->close();
    store.reset();
    disk.setFull(false);

    EXPECT_TRUE(bytesOf(historyFile()) == otherBytes) << "the file put at the path was changed";
    EXPECT_FALSE(fs::exists(historyFile().string() + "-wal"));
    const auto setAside = filesStartingWith(dir.path(), "history.sqlite3.log-set-aside-");
    ASSERT_THAT(setAside, Contains(HasSubstr(".wal")));
    notices.clear();
    openWatchedStore();
    EXPECT_THAT(notices, Not(Contains(HasSubstr("damaged"))));
    EXPECT_THAT(notices,
                Contains(AllOf(HasSubstr("set aside"),
                               HasSubstr((dir / "history.sqlite3.log-set-aside-").string()),
                               HasSubstr(".wal"))));
    EXPECT_GE(storedCount(), 300);
    // Told once: the next start says nothing of it again.
    notices.clear();
    openWatchedStore();
    EXPECT_THAT(notices, Not(Contains(HasSubstr("set aside"))));
}

// The program killed while the history waits for room: the log left beside the path is not the
// file's there, and the next start opens that file as it was put there, the log set aside.
TEST_F(ReplacedOnAFullDisk, KillWhileWaitingLeavesTheOtherFileToOpenAsItIsAndTellsSo) {
    writeHistory(historyFile(), numbered("earlier " + std::string(300, 'e') + " ", 300));
    const auto otherFile = dir / "other" / "history.sqlite3";
    writeHistory(otherFile, numbered("another program's ", 5));

    ASSERT_TRUE(runUntilKilled([&] {
        openWatchedStore();
        // A reader reading on keeps the log from being folded into the file while idle: the
        // kill finds this session's frames in it.
        sqlite3* reader = nullptr;
        sqlite3_open_v2(historyFile().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM items;", nullptr, nullptr, nullptr);
        copy("this session 0");
        fs::rename(otherFile, historyFile());
        disk.setFull(true);
        copy("this session 1, on the full disk");
        return !HasFailure();
    }));
    ASSERT_GT(fs::file_size(historyFile().string() + "-wal"), 0u);

    // Opened as a start does, its check apart included.
    openWatchedStore();
    const auto shown = textsOf(store->items.get());
    store->scheduleStartUpUpkeep();
    settle();
    EXPECT_THAT(notices, Not(Contains(HasSubstr("damaged"))));
    EXPECT_THAT(notices,
                Contains(AllOf(HasSubstr("set aside"),
                               HasSubstr((dir / "history.sqlite3.log-set-aside-").string()))));
    EXPECT_EQ(shown.size(), 5u);
    for (const auto& text : shown)
        EXPECT_THAT(text, HasSubstr("another program's ")) << text;
    EXPECT_EQ(storedCount(), 5);
}

// What reads the history on a connection of its own: a large text read whole, a preview's scan
// of it, a search page read apart.
enum class ReadApart { fullText, scan, search };

struct ReadApartCase {
    const char* name;
    ReadApart read;
};

void PrintTo(const ReadApartCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadApartWhileWaiting : public ReplacedHistoryFixture,
                              public ::testing::WithParamInterface<ReadApartCase> {
protected:
    // The log folded into the file and cut to nothing, as an idle writer leaves it.
    static bool emptyLog(const fs::path& file) {
        sqlite3* db = nullptr;
        int busy = 1;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            sqlite3_exec(
                db, "PRAGMA wal_checkpoint(TRUNCATE);",
                [](void* out, int, char** values, char**) {
                    *static_cast<int*>(out) = std::atoi(values[0]);
                    return 0;
                },
                &busy, nullptr);
        sqlite3_close_v2(db);
        return busy == 0;
    }
};

// While the history waits for room to be kept, another file stands at its path with our log
// beside it: opened by the path, a read would read that file (through our log). It reads the
// history open.
TEST_P(ReadApartWhileWaiting, ReadsTheHistoryOpenNotTheFileAtItsPath) {
    const std::string huge(4 * searchIndex::longBytesWithinBudget + 1, 'x');
    const std::string ours = huge + " lunch at noon";
    std::vector<ClipboardItem> rows = {textRecord("note about lunch", start),
                                       textRecord(ours, start + 1),
                                       textRecord("lunch moved", start + 2)};
    writeHistory(historyFile(), rows);
    // The same rows in another file, the long one's text another.
    const auto otherFile = dir / "other" / "history.sqlite3";
    rows[1].text = huge + " dinner at noon";
    writeHistory(otherFile, rows);
    openWatchedStore();
    store->scheduleStartUpUpkeep();
    settle();
    ASSERT_TRUE(emptyLog(historyFile()));
    fs::rename(otherFile, historyFile());
    disk.setFull(true);
    store->followOutsideChanges();
    settle();
    ASSERT_THAT(notices, Contains(HasSubstr("your history stays open")));
    const auto listed = store->items.get();
    ASSERT_EQ(listed.size(), 3u);
    ASSERT_TRUE(listed[1].isTextTruncated);

    switch (GetParam().read) {
    case ReadApart::fullText: {
        FullText text;
        store->loadFullText(listed[1], [&text](FullText t) { text = std::move(t); });
        settle();
        ASSERT_TRUE(text.isWhole());
        EXPECT_TRUE(text.text == ours) << text.text.substr(huge.size());
        break;
    }
    case ReadApart::scan: {
        std::string scanned;
        std::optional<bool> complete;
        store->scanFullText(
            listed[1],
            [&scanned](std::string_view part) {
                scanned += part;
                return true;
            },
            [&complete](bool whole) { complete = whole; });
        settle();
        EXPECT_EQ(complete, true);
        EXPECT_TRUE(scanned == ours) << scanned.substr(std::min(scanned.size(), huge.size()));
        break;
    }
    case ReadApart::search: {
        store->search("lunch");
        ASSERT_TRUE(store->isSearchingApart());
        settle();
        EXPECT_EQ(store->searchProgress(), SearchProgress::complete);
        const auto found = store->search("lunch");
        ASSERT_EQ(found.size(), 3u);
        EXPECT_EQ(found[1].id, rows[1].id);
        break;
    }
    }
    disk.setFull(false);
    store->close();
    store.reset();
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadApartWhileWaiting,
                         ::testing::Values(ReadApartCase{"fullText", ReadApart::fullText},
                                           ReadApartCase{"scan", ReadApart::scan},
                                           ReadApartCase{"search", ReadApart::search}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the log says of the history file gone from its path: removed, or another file put there.
struct GoneCase {
    const char* name;
    bool removed;
    const char* logged;
    const char* notLogged;
};

class HistoryGoneFromItsPath : public ReplacedHistoryFixture,
                               public ::testing::WithParamInterface<GoneCase> {};

TEST_P(HistoryGoneFromItsPath, IsLoggedForWhatHappenedAndTheSessionIsKept) {
    seedTexts(50);
    openWatchedStore();
    settle();
    copy("this session 0");
    if (GetParam().removed) {
        fs::remove(historyFile());
    } else {
        const auto other = dir / "history.sqlite3.copy";
        fs::copy_file(historyFile(), other);
        fs::rename(other, historyFile());
    }
    std::vector<std::string> logged;
    const auto previous = Log::setSink(
        [&logged](LogLevel, std::string_view, std::string_view m) { logged.emplace_back(m); });
    copy("this session 1");
    store->close();
    store.reset();
    Log::setSink(previous);

    EXPECT_THAT(logged, Contains(HasSubstr(GetParam().logged)));
    EXPECT_THAT(logged, Not(Contains(HasSubstr(GetParam().notLogged))));
    openWatchedStore();
    EXPECT_EQ(storedCount(), 52);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HistoryGoneFromItsPath,
    ::testing::Values(GoneCase{"removed", true, "The history file was removed while it was open",
                               "Another file was put at the history's path"},
                      GoneCase{"renamed_over", false, "Another file was put at the history's path",
                               "was removed while it was open"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandle::test
