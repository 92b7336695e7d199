// The store when the history file refuses writes, and what it does for huge or many copies.
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/ImmutableFolder.h"
#include "tests/support/KilledRunLog.h"
#include "tests/support/WriteLockHolder.h"

#include "core/store/UnfinishedCopy.h"

#include "core/support/Log.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

namespace tandle::test {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::SizeIs;

// A second program's connection to the history file.
class OtherProgram {
public:
    explicit OtherProgram(const std::filesystem::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~OtherProgram() { sqlite3_close_v2(db_); }
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), 0); }

private:
    sqlite3* db_ = nullptr;
};

class Durability : public HistoryStoreFixture {
protected:
    // Fills the file up to its current size: the next write that needs a page fails.
    void fillDisk() { store->setPageLimit(storedPageCount()); }
    void freeDisk() { store->setPageLimit(1'000'000'000); }
    void retry() { executor.advance(HistoryStore::retryIntervalSeconds); }
    // What a killed run leaves: "earlier" rows in the file (none when it was killed before
    // its log was first folded in), and its last copies, "logged", only in the log beside it.
    void leaveLogOfAKilledRun(int inFile, int inLog) {
        std::vector<ClipboardItem> earlier, logged;
        for (int i = 0; i < inFile; ++i)
            earlier.push_back(textRecord("earlier " + std::to_string(i), start + i));
        for (int i = 0; i < inLog; ++i)
            logged.push_back(textRecord("logged " + std::to_string(i), start + inFile + i));
        const auto insert = [](const std::vector<ClipboardItem>& records) {
            return std::function<bool(SQLiteHistoryDatabase&)>(
                [records](SQLiteHistoryDatabase& run) { return run.insertBatch(records); });
        };
        ASSERT_EQ(test::leaveLogOfAKilledRun(
                      historyFile(), earlier.empty() ? nullptr : insert(earlier), insert(logged)),
                  "");
    }
};

const std::string diskFullText = "History can't be saved: disk full";
const std::string savedAgainText = "History is saved again, with everything kept meanwhile";

std::string fileNoticeText(const std::filesystem::path& file) {
    return "History can't be saved: the history file can't be written. Your history is shown; "
           "new copies are kept only until you quit:\n" +
           file.string();
}

TEST_F(Durability, CopiesMadeOnAFullDiskAreShownToldOnceAndWrittenWhenSpaceReturns) {
    openWatchedStore();
    fillDisk();
    const std::string first = "первый " + std::string(20'000, 'a');
    const std::string second = "שני 😀 " + std::string(20'000, 'b');
    store->addText(first, "org.example.editor", "Editor");
    clock.advance(5);
    store->addText(second, "org.example.editor", "Editor");
    settle(); // the writer tries

    EXPECT_THAT(notices, ElementsAre(diskFullText));
    ASSERT_THAT(store->items.get(), SizeIs(2u));
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(store->pendingWriteCount(), 2u);

    // The first text copied again while the disk is still full moves up; it is not doubled.
    clock.advance(5);
    store->addText(first, "org.example.terminal", "Terminal");
    ASSERT_THAT(store->items.get(), SizeIs(2u));
    const ClipboardItem top = store->items.get().front();
    EXPECT_EQ(store->fullText(top), first);
    EXPECT_THAT(notices, SizeIs(1u));

    retry(); // still full: nothing changes, nobody is told again
    EXPECT_EQ(storedCount(), 0);
    EXPECT_THAT(notices, SizeIs(1u));

    freeDisk();
    retry();
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_EQ(storedCount(), 2);
    const auto row = storedRow(top.id);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->text, first);
    EXPECT_EQ(row->createdAt, top.createdAt);
    EXPECT_EQ(row->sourceAppName, "Terminal");

    // A new failure after writing worked again is a new state: told again.
    fillDisk();
    store->addText(std::string(20'000, 'c'), std::nullopt, std::nullopt);
    settle();
    EXPECT_THAT(notices, ElementsAre(diskFullText, savedAgainText, diskFullText));

    freeDisk();
    store.reset(); // closing writes what waits
    openStore();
    EXPECT_THAT(store->items.get(), SizeIs(3u));
}

// The end keeps its budget: a copy still being written then (another program holds the file's
// lock) is left to end on the writer's thread and noted as not saved. Written after all, it is
// not told as lost at the next start; refused, it is.
struct LateWrite {
    const char* name;
    bool written;
};

class ChangeLeftRunningAtTheEnd : public Durability,
                                  public ::testing::WithParamInterface<LateWrite> {};

TEST_P(ChangeLeftRunningAtTheEnd, IsToldAsLostOnlyWhenItIs) {
    const bool written = GetParam().written;
    openWatchedStore();
    settle();
    // Long enough to outlast the end's budget; refused at its end when the lock is kept.
    store->setBusyTimeout(written ? 60'000 : 1'500);
    auto otherProgram = std::make_unique<WriteLockHolder>(historyFile());
    ASSERT_TRUE(otherProgram->holds());
    store->addText("copied before the quit", "org.example.Editor", "Editor");
    // The writer's thread.
    std::thread writing([this] { executor.runBackground(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!store->isStillWriting() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(store->isStillWriting());

    store->close(std::chrono::milliseconds(100));
    const auto note = UnfinishedCopy::pathBeside(historyFile());
    EXPECT_EQ(UnfinishedCopy::read(note).value_or(UnfinishedCopy{}).changes, 1u);
    if (written)
        otherProgram.reset();
    writing.join();
    EXPECT_FALSE(store->isStillWriting());
    otherProgram.reset();
    store.reset();

    notices.clear();
    openWatchedStore();
    const std::string lost = "Tandle was quit before one change to the history could be saved";
    if (written) {
        EXPECT_THAT(notices, Not(Contains(HasSubstr(lost))));
        EXPECT_EQ(textsOf(store->items.get()), std::vector<std::string>{"copied before the quit"});
    } else {
        EXPECT_THAT(notices, Contains(HasSubstr(lost)));
        EXPECT_TRUE(store->items.get().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(End, ChangeLeftRunningAtTheEnd,
                         ::testing::Values(LateWrite{"written_after_the_end", true},
                                           LateWrite{"refused_after_the_end", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A deletion that another program's trigger refuses is given up: what it took from the list
// is listed again, as the file still holds it, and counted.
struct RefusedDeletion {
    const char* name;
    std::function<void(HistoryStore&)> remove;
    friend void PrintTo(const RefusedDeletion& d, std::ostream* out) { *out << d.name; }
};

class GivenUpDeletion : public Durability, public ::testing::WithParamInterface<RefusedDeletion> {};

TEST_P(GivenUpDeletion, LeavesTheListAsTheFileHoldsIt) {
    seedTexts(5);
    openWatchedStore();
    OtherProgram other(historyFile());
    other.exec("CREATE TRIGGER keep_items BEFORE DELETE ON items "
               "BEGIN SELECT RAISE(ABORT, 'kept by another program'); END;");
    settle(); // the writer finds the other program's change before the deletion is made

    GetParam().remove(*store);
    EXPECT_LT(store->items.get().size(), 5u);
    settle();
    for (int i = 0; i < HistoryWriter::givenUpAfter && store->pendingWriteCount() > 0; ++i)
        retry();

    ASSERT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_THAT(notices, Contains(HasSubstr("was given up")));
    EXPECT_EQ(storedCount(), 5);
    EXPECT_EQ(textsOf(store->items.get()),
              (std::vector<std::string>{"item 4", "item 3", "item 2", "item 1", "item 0"}));
    EXPECT_EQ(store->totalCount(), 5);
    EXPECT_EQ(store->unprotectedCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, GivenUpDeletion,
    ::testing::Values(
        RefusedDeletion{"clear_all", [](HistoryStore& s) { s.clearAll(); }},
        RefusedDeletion{"clear_unprotected", [](HistoryStore& s) { s.clearUnprotected(); }},
        RefusedDeletion{"delete_one", [](HistoryStore& s) { s.deleteItem(s.items.get()[1]); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Durability, WriteBlockedByAnotherProgramsLockIsKeptWithLaterChanges) {
    openWatchedStore();
    store->setBusyTimeout(1);
    OtherProgram other(historyFile());
    other.exec("BEGIN IMMEDIATE; INSERT INTO folders VALUES ('x', 'other', 1);");

    store->addText("مرحبا", std::nullopt, std::nullopt);
    const auto copied = store->items.get().front();
    store->toggleFavorite(copied);
    const auto tag = store->createTag("Work");
    store->setItemTag(store->items.get().front(), tag.id);
    settle();

    EXPECT_THAT(
        notices,
        ElementsAre("History can't be saved: the history file is locked by another program"));
    EXPECT_FALSE(storedRow(copied.id).has_value());

    other.exec("ROLLBACK;");
    retry();
    const auto row = storedRow(copied.id);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->text, "مرحبا");
    EXPECT_TRUE(row->isFavorite);
    EXPECT_EQ(row->folderID, tag.id);
    store.reset();
    openStore();
    EXPECT_THAT(store->tags(), SizeIs(1u));
}

TEST_F(Durability, DeletingAKeptCopyBeforeItIsWrittenLeavesNothingBehind) {
    openWatchedStore();
    fillDisk();
    store->addText(std::string(20'000, 'd'), std::nullopt, std::nullopt);
    store->deleteItem(store->items.get().front());
    freeDisk();
    retry();
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(store->pendingWriteCount(), 0u);
}

// The notice and the log say it in the same words, whatever SQLite calls it.
TEST_F(Durability, ReadOnlyFileIsToldAsSuchAndCopiesStayInMemory) {
    openStore();
    store.reset();
    if (!setImmutable(historyFile(), true))
        GTEST_SKIP() << "this file system has no immutable flag";
    std::set<std::string> logged;
    const auto previous =
        Log::setSink([&logged](LogLevel level, std::string_view, std::string_view m) {
            if (level == LogLevel::error && m.starts_with("History write failed"))
                logged.emplace(m.substr(0, m.find(" (")));
        });
    openWatchedStore();
    store->addText("read-only", std::nullopt, std::nullopt);
    settle();
    const bool kept = store->pendingWriteCount() == 1u;
    const auto seen = notices;
    store.reset();
    Log::setSink(previous);
    setImmutable(historyFile(), false);
    EXPECT_TRUE(kept);
    EXPECT_THAT(seen, ElementsAre(fileNoticeText(historyFile())));
    EXPECT_THAT(logged, ElementsAre("History write failed: the history file is read-only"));
}

TEST_F(Durability, HistoryInAFolderThatTakesNoFileIsShownToldOnceAndCopiesStayInMemory) {
    {
        SQLiteHistoryDatabase earlier(historyFile());
        ASSERT_FALSE(earlier.open().has_value());
        std::vector<ClipboardItem> records;
        for (int i = 0; i < 20; ++i)
            records.push_back(textRecord("earlier " + std::to_string(i), start + i));
        ASSERT_TRUE(earlier.insertBatch(records));
    }
    std::filesystem::create_directories(dir / "images");
    // Not even root can make a file in an immutable folder: SQLite's log cannot be made.
    if (!setImmutable(dir.path(), true))
        GTEST_SKIP() << "this file system has no immutable flag";
    openWatchedStore();
    const auto shown = store->items.get().size();
    const auto newest = store->items.get().empty() ? std::string() : *store->items.get()[0].text;
    const auto atStart = notices;
    store->addText("copied while read-only", "org.example.editor", "Editor");
    retry();
    const auto afterCopy =
        store->items.get().empty() ? std::string() : *store->items.get().front().text;
    const auto kept = store->pendingWriteCount();
    const auto told = notices;
    store.reset();
    setImmutable(dir.path(), false);

    EXPECT_EQ(shown, 20u);
    EXPECT_EQ(newest, "earlier 19");
    EXPECT_THAT(atStart, ElementsAre("History can't be saved: its folder can't be written. Your "
                                     "history is shown; new copies are kept only until you "
                                     "quit:\n" +
                                     dir.path().string()));
    EXPECT_EQ(afterCopy, "copied while read-only");
    EXPECT_EQ(kept, 1u);
    EXPECT_EQ(told, atStart);
    EXPECT_EQ(storedCount(), 20);
}

struct UnopenableHistory {
    const char* name;
    std::string reason;
};

void PrintTo(const UnopenableHistory& history, std::ostream* out) {
    *out << history.name;
}

class HistoryThatCannotBeOpened : public Durability,
                                  public ::testing::WithParamInterface<UnopenableHistory> {};

// No history at all can be opened there: the user is told at once, with the reason and the
// folder, and a copy then adds no vaguer second notice; it is shown and kept in memory.
TEST_P(HistoryThatCannotBeOpened, IsToldAtStartWithTheReasonAndTheFolder) {
    const std::string name = GetParam().name;
    std::filesystem::path root = dir / "tandle";
    std::optional<ImmutableFolder> frozen;
    if (name == "fileAtTheFoldersPlace") {
        std::ofstream(root) << "not a folder";
    } else if (name == "fileAtAParentsPlace") {
        std::ofstream(dir / "data") << "not a folder";
        root = dir / "data" / "tandle";
    } else {
        std::filesystem::create_directories(root);
        frozen.emplace(root);
        if (!frozen->isSet())
            GTEST_SKIP() << "this file system has no immutable flag";
    }
    store = std::make_unique<HistoryStore>(root, HistoryStore::noLimit, executor, clock);
    store->setStorageNoticeHandler(
        [this](const StorageNotice& notice) { notices.push_back(notice.text()); });
    store->load();
    const auto atStart = notices;
    store->addText("copied all the same · 仍然复制", "org.example.editor", "Editor");
    retry();

    EXPECT_THAT(atStart,
                ElementsAre("History can't be opened: " + GetParam().reason +
                            ". New copies are kept only until you quit:\n" + root.string()));
    EXPECT_EQ(notices, atStart);
    EXPECT_THAT(textsOf(store->items.get()), ElementsAre("copied all the same · 仍然复制"));
    EXPECT_EQ(store->pendingWriteCount(), 1u);
    store.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Durability, HistoryThatCannotBeOpened,
    ::testing::Values(
        UnopenableHistory{"fileAtTheFoldersPlace", "a file stands where its folder should be"},
        UnopenableHistory{"fileAtAParentsPlace",
                          "a file stands where one of its parent folders should be"},
        UnopenableHistory{"readOnlyFolderWithoutHistory", "its folder can't be written"}),
    [](const auto& info) { return std::string(info.param.name); });

struct KilledRun {
    const char* name;
    int rowsInFile;
    std::vector<std::string> shown;
};

void PrintTo(const KilledRun& run, std::ostream* out) {
    *out << run.name;
}

class ReadOnlyAfterAKill : public Durability, public ::testing::WithParamInterface<KilledRun> {};

// A run killed, then its folder read-only: the history shows as the file holds it, and the user
// is told once that what the log beside it holds is not shown, whatever a copy then meets.
TEST_P(ReadOnlyAfterAKill, ToldOnceThatItsLatestChangesAreNotShown) {
    leaveLogOfAKilledRun(GetParam().rowsInFile, 2);
    if (!setImmutable(dir.path(), true))
        GTEST_SKIP() << "this file system has no immutable flag";
    openWatchedStore();
    const auto shown = textsOf(store->items.get());
    store->addText("copied while read-only", std::nullopt, std::nullopt);
    retry();
    const auto kept = store->pendingWriteCount();
    const auto told = notices;
    store.reset();
    setImmutable(dir.path(), false);

    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(kept, 1u);
    EXPECT_THAT(told, ElementsAre("History can't be saved: its folder can't be written. Its latest "
                                  "changes are not shown; new copies are kept only until "
                                  "you quit:\n" +
                                  dir.path().string()));
}

INSTANTIATE_TEST_SUITE_P(
    Durability, ReadOnlyAfterAKill,
    ::testing::Values(
        KilledRun{"rowsInTheFile", 3, {"earlier 2", "earlier 1", "earlier 0"}},
        // The file then holds no table yet: each write fails for that, not only as read-only.
        KilledRun{"beforeItsFirstFold", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder takes files again while the program runs (a disk remounted read-write): the
// history is opened for writing, the log's changes show, and what was kept is written, by the
// next retry or at the latest when the store closes.
class WritableAgain : public Durability, public ::testing::WithParamInterface<bool> {};

TEST_P(WritableAgain, KeptCopiesAreWrittenAndTheLatestChangesShow) {
    const bool byRetry = GetParam();
    leaveLogOfAKilledRun(3, 2);
    if (!setImmutable(dir.path(), true))
        GTEST_SKIP() << "this file system has no immutable flag";
    openWatchedStore();
    for (int i = 0; i < 5; ++i) {
        clock.advance(1);
        store->addText("while read-only " + std::to_string(i) + " · только чтение",
                       "org.example.editor", "Editor");
    }
    retry();
    const auto keptWhileReadOnly = store->pendingWriteCount();
    setImmutable(dir.path(), false);
    EXPECT_EQ(keptWhileReadOnly, 5u);

    if (byRetry) {
        retry();
        EXPECT_EQ(store->pendingWriteCount(), 0u);
        EXPECT_THAT(
            textsOf(store->items.get()),
            ElementsAre("while read-only 4 · только чтение", "while read-only 3 · только чтение",
                        "while read-only 2 · только чтение", "while read-only 1 · только чтение",
                        "while read-only 0 · только чтение", "logged 1", "logged 0", "earlier 2",
                        "earlier 1", "earlier 0"));
        EXPECT_EQ(storedCount(), 10);
        // The first notice said it all; writing again is told once.
        EXPECT_THAT(notices, ElementsAre(HasSubstr("its folder can't be written"), savedAgainText));
        EXPECT_FALSE(store->notSaving.get());
    }
    store.reset();
    EXPECT_EQ(storedCount(), 10);
    openStore();
    EXPECT_THAT(store->items.get(), SizeIs(10u));
}

INSTANTIATE_TEST_SUITE_P(Durability, WritableAgain, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "byTheRetry" : "atClose");
});

// The history file itself cannot be written (another owner, an immutable file) while its folder
// can: SQLite opens it read-only without saying so. It is shown with its log, the user is told
// once that the file (not the folder) can't be written, and once it can be, the history is
// opened for writing and what was kept is written: by the next retry, or at the latest when the
// store closes, with nothing told as lost at the next start. A folder that could not be written
// either at the start is told of first, and the file then.
struct UnwritableFileCase {
    const char* name;
    bool folderToo;
    bool byRetry;
};

void PrintTo(const UnwritableFileCase& c, std::ostream* out) {
    *out << c.name;
}

class WritableFileAgain : public Durability,
                          public ::testing::WithParamInterface<UnwritableFileCase> {};

TEST_P(WritableFileAgain, KeptCopiesAreWrittenWithoutARestart) {
    leaveLogOfAKilledRun(3, 2);
    ImmutableFile frozenFile(historyFile());
    std::optional<ImmutableFolder> frozenFolder;
    if (GetParam().folderToo)
        frozenFolder.emplace(dir.path());
    if (!frozenFile.isSet() || (frozenFolder && !frozenFolder->isSet()))
        GTEST_SKIP() << "this file system has no immutable flag";
    openWatchedStore();
    const auto shownAtStart = textsOf(store->items.get());
    clock.advance(1);
    store->addText("while read-only 0 · 只读", "org.example.editor", "Editor");
    retry();
    if (frozenFolder) {
        frozenFolder->release();
        retry(); // opened again: the file still can't be written
    }
    for (int i = 1; i < 3; ++i) {
        clock.advance(1);
        store->addText("while read-only " + std::to_string(i) + " · 只读", "org.example.editor",
                       "Editor");
    }
    retry();
    const auto keptWhileReadOnly = store->pendingWriteCount();
    const auto shownWhileReadOnly = textsOf(store->items.get());
    const bool notSavingWhileReadOnly = store->notSaving.get();
    frozenFile.release();

    if (GetParam().byRetry) {
        retry();
        EXPECT_EQ(store->pendingWriteCount(), 0u);
        EXPECT_EQ(storedCount(), 8);
        EXPECT_FALSE(store->notSaving.get());
    }
    const auto told = notices;
    store.reset();
    EXPECT_EQ(storedCount(), 8);
    notices.clear();
    openWatchedStore();
    const auto toldAtTheNextStart = notices;

    const auto logged =
        std::vector<std::string>{"logged 1", "logged 0", "earlier 2", "earlier 1", "earlier 0"};
    // A folder that takes no file shows the file without its log.
    EXPECT_EQ(shownAtStart, GetParam().folderToo
                                ? std::vector<std::string>(logged.begin() + 2, logged.end())
                                : logged);
    EXPECT_EQ(keptWhileReadOnly, 3u);
    EXPECT_THAT(shownWhileReadOnly,
                ElementsAre("while read-only 2 · 只读", "while read-only 1 · 只读",
                            "while read-only 0 · 只读", "logged 1", "logged 0", "earlier 2",
                            "earlier 1", "earlier 0"));
    EXPECT_TRUE(notSavingWhileReadOnly);
    const std::string fileNotice = fileNoticeText(historyFile());
    // Written by the retry, it is told; written at the close, the program is on its way out.
    std::vector<std::string> toldOfIt = {fileNotice};
    if (GetParam().folderToo)
        toldOfIt.insert(toldOfIt.begin(), "its folder can't be written");
    if (GetParam().byRetry)
        toldOfIt.push_back(savedAgainText);
    ASSERT_EQ(told.size(), toldOfIt.size());
    for (std::size_t i = 0; i < told.size(); ++i)
        EXPECT_THAT(told[i], HasSubstr(toldOfIt[i]));
    EXPECT_THAT(toldAtTheNextStart, ::testing::IsEmpty());
    EXPECT_THAT(store->items.get(), SizeIs(8u));
}

INSTANTIATE_TEST_SUITE_P(Durability, WritableFileAgain,
                         ::testing::Values(UnwritableFileCase{"byTheRetry", false, true},
                                           UnwritableFileCase{"atClose", false, false},
                                           UnwritableFileCase{"afterItsFolderByTheRetry", true,
                                                              true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What keeps the history from being saved in the cases below: a full disk, or a history file
// that can't be written (its folder can).
enum class Unsaveable { fullDisk, immutableFile };

struct UnsavedCase {
    const char* name;
    Unsaveable cause;
    int copies;
    // What the store says to the panels, from the opening on.
    std::vector<bool> published;
    std::string lostAtQuit;
};

void PrintTo(const UnsavedCase& c, std::ostream* out) {
    *out << c.name;
}

class NotSaving : public Durability, public ::testing::WithParamInterface<UnsavedCase> {
protected:
    // The history made unsaveable, with the user told of it (at the opening or at the first
    // copy); false where the file system has no immutable flag.
    bool openUnsaveable() {
        openStore();
        store.reset();
        if (GetParam().cause == Unsaveable::immutableFile) {
            frozen.emplace(historyFile());
            if (!frozen->isSet())
                return false;
        }
        openWatchedStore();
        follows = store->notSaving.changed.connect([this](bool on) { published.push_back(on); });
        if (GetParam().cause == Unsaveable::fullDisk)
            fillDisk();
        for (int i = 0; i < GetParam().copies; ++i) {
            clock.advance(1);
            // Long enough to need a page of its own.
            store->addText("kept while not saved " + std::to_string(i) + " · غير محفوظ " +
                               std::string(20'000, 'k'),
                           "org.example.editor", "Editor");
        }
        settle();
        return true;
    }
    void makeSaveable() {
        if (frozen)
            frozen->release();
        else if (store) // a store opened afresh has no page limit
            freeDisk();
    }

    std::optional<ImmutableFile> frozen;
    std::vector<bool> published;
    Connection follows;
};

// While the user has been told the history can't be saved, the store says so to the panels
// too; once what waited is written it says so no more, and the user is told it is saved again.
TEST_P(NotSaving, IsShownFromTheNoticeUntilSavedAgain) {
    if (!openUnsaveable())
        GTEST_SKIP() << "this file system has no immutable flag";
    const bool whileKept = store->notSaving.get();
    const auto toldWhileKept = notices;
    retry(); // still unsaveable: still said
    const bool afterARetry = store->notSaving.get();
    makeSaveable();
    retry();

    EXPECT_TRUE(whileKept);
    EXPECT_THAT(toldWhileKept, SizeIs(1u));
    EXPECT_TRUE(afterARetry);
    EXPECT_FALSE(store->notSaving.get());
    EXPECT_EQ(published, GetParam().published);
    EXPECT_EQ(storedCount(), GetParam().copies);
    ASSERT_THAT(notices, SizeIs(2u));
    EXPECT_EQ(notices[1], savedAgainText);
}

// A quit while the history still can't be saved loses what waited: the next start says so, with
// how many, and the history holds none of it.
TEST_P(NotSaving, QuitBeforeItIsSavedIsToldAtTheNextStart) {
    if (!openUnsaveable())
        GTEST_SKIP() << "this file system has no immutable flag";
    store.reset();
    makeSaveable();
    notices.clear();
    openWatchedStore();
    const auto toldAtTheNextStart = notices;
    const auto shown = textsOf(store->items.get());
    store.reset();
    notices.clear();
    openWatchedStore();

    EXPECT_THAT(toldAtTheNextStart, ElementsAre(GetParam().lostAtQuit));
    EXPECT_THAT(shown, ::testing::IsEmpty());
    EXPECT_EQ(storedCount(), 0);
    // Told once.
    EXPECT_THAT(notices, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Durability, NotSaving,
    ::testing::Values(
        UnsavedCase{"fullDisk",
                    Unsaveable::fullDisk,
                    1,
                    {true, false},
                    "Tandle was quit while the history couldn't be saved: one change made "
                    "meanwhile was lost. Copy again what you need"},
        // Told at the opening, before anything follows.
        UnsavedCase{"immutableFile",
                    Unsaveable::immutableFile,
                    3,
                    {false},
                    "Tandle was quit while the history couldn't be saved: 3 changes made "
                    "meanwhile were lost. Copy again what you need"}),
    [](const auto& info) { return std::string(info.param.name); });

// A clear made while the history could only be read is refused like every change then, and the
// file is opened for writing again once the folder takes files: the clear, and what was copied
// before and after it, are written then (by the next retry, or at the latest at the end).
enum class ClearWhileReadOnly { oneApplication, everything, unprotected, cleanUp };

struct ClearWhileReadOnlyCase {
    const char* name;
    ClearWhileReadOnly clear;
    bool byRetry;
    std::vector<std::string> kept;
};

void PrintTo(const ClearWhileReadOnlyCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadOnlyClear : public Durability,
                      public ::testing::WithParamInterface<ClearWhileReadOnlyCase> {};

TEST_P(ReadOnlyClear, IsWrittenOnceTheFolderTakesFilesAgain) {
    auto earlier = std::vector<ClipboardItem>{textRecord("earlier · من قبل", start),
                                              textRecord("earlier starred ★", start + 1)};
    earlier[0].sourceBundleID = "org.example.editor";
    earlier[1].isFavorite = true;
    {
        SQLiteHistoryDatabase run(historyFile());
        ASSERT_FALSE(run.open().has_value());
        ASSERT_TRUE(run.insertBatch(earlier));
    } // closed: folded into the file
    if (!setImmutable(dir.path(), true))
        GTEST_SKIP() << "this file system has no immutable flag";
    openWatchedStore();
    store->addText("copied before the clear", "org.example.editor", "Editor");
    clock.advance(1);
    switch (GetParam().clear) {
    case ClearWhileReadOnly::oneApplication:
        store->clearSource(std::string("org.example.editor"));
        break;
    case ClearWhileReadOnly::everything:
        store->clearAll();
        break;
    case ClearWhileReadOnly::unprotected:
        store->clearUnprotected();
        break;
    case ClearWhileReadOnly::cleanUp:
        store->pruneOlderThan(10);
        break;
    }
    clock.advance(1);
    store->addText("copied after the clear · 後", std::nullopt, std::nullopt);
    retry();
    const auto keptWhileReadOnly = store->pendingWriteCount();
    setImmutable(dir.path(), false);
    EXPECT_GT(keptWhileReadOnly, 0u);

    if (GetParam().byRetry) {
        retry();
        EXPECT_EQ(store->pendingWriteCount(), 0u);
    }
    store.reset();
    openStore();
    EXPECT_THAT(textsOf(store->items.get()), ::testing::ElementsAreArray(GetParam().kept));
}

INSTANTIATE_TEST_SUITE_P(
    Durability, ReadOnlyClear,
    ::testing::Values(ClearWhileReadOnlyCase{"oneApplicationByTheRetry",
                                             ClearWhileReadOnly::oneApplication,
                                             true,
                                             {"copied after the clear · 後", "earlier starred ★"}},
                      ClearWhileReadOnlyCase{"oneApplicationAtTheEnd",
                                             ClearWhileReadOnly::oneApplication,
                                             false,
                                             {"copied after the clear · 後", "earlier starred ★"}},
                      ClearWhileReadOnlyCase{"everythingByTheRetry",
                                             ClearWhileReadOnly::everything,
                                             true,
                                             {"copied after the clear · 後"}},
                      ClearWhileReadOnlyCase{"unprotectedByTheRetry",
                                             ClearWhileReadOnly::unprotected,
                                             true,
                                             {"copied after the clear · 後", "earlier starred ★"}},
                      ClearWhileReadOnlyCase{"cleanUpAtTheEnd",
                                             ClearWhileReadOnly::cleanUp,
                                             false,
                                             {"copied after the clear · 後",
                                              "copied before the clear", "earlier starred ★"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a killed run left only in its log, and copies and changes of the same rows kept while
// the folder could only be read (which shows the file without its log): once the history is
// opened for writing again, each row is one row, with the log's star, tag and deletes kept.
TEST_F(Durability, KeptChangesAreWrittenOverTheLogOfAKilledRunFieldByField) {
    auto earlier = std::vector<ClipboardItem>{
        textRecord("earlier 0", start), textRecord("earlier 1", start + 1),
        textRecord("earlier 2 ★", start + 2), textRecord("earlier 3", start + 3)};
    earlier[2].isFavorite = true;
    const auto logged = textRecord("logged · записано в журнал", start + 10);
    const CustomTag tag{Uuid::generate(), "Работа", Date{start + 11}};
    ASSERT_EQ(test::leaveLogOfAKilledRun(
                  historyFile(),
                  [&](SQLiteHistoryDatabase& run) { return run.insertBatch(earlier); },
                  [&](SQLiteHistoryDatabase& run) {
                      return run.insert(logged) && run.toggleFavorite(earlier[0].id, true) &&
                             run.insertFolder(tag) && run.setItemFolder(earlier[1].id, tag.id) &&
                             run.deleteItem(earlier[2].id) && run.deleteItem(earlier[3].id);
                  }),
              "");
    if (!setImmutable(dir.path(), true))
        GTEST_SKIP() << "this file system has no immutable flag";
    openWatchedStore();
    ASSERT_EQ(textsOf(store->items.get()),
              (std::vector<std::string>{"earlier 3", "earlier 2 ★", "earlier 1", "earlier 0"}));
    std::vector<Date> copied;
    for (const auto* text :
         {"logged · записано в журнал", "earlier 0", "earlier 1", "earlier 2 ★"}) {
        clock.advance(1);
        store->addText(text, "org.example.editor", "Editor");
        copied.push_back(clock.now());
    }
    store->toggleFavorite(store->items.get().back()); // "earlier 3"
    retry();
    ASSERT_EQ(store->pendingWriteCount(), 5u);
    setImmutable(dir.path(), false);

    retry();
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_THAT(textsOf(store->items.get()),
                ElementsAre("earlier 2 ★", "earlier 1", "earlier 0", "logged · записано в журнал"));
    // Listed as the file now holds them.
    EXPECT_TRUE(store->items.get()[2].isFavorite);
    EXPECT_EQ(store->items.get()[1].folderID, tag.id);
    EXPECT_FALSE(store->items.get()[0].isFavorite);
    store.reset();
    EXPECT_EQ(storedCount(), 4);
    const auto again = storedRow(logged.id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sourceAppName, "Editor");
    EXPECT_EQ(again->createdAt, copied[0]);
    const auto starred = storedRow(earlier[0].id);
    ASSERT_TRUE(starred);
    EXPECT_TRUE(starred->isFavorite);
    EXPECT_EQ(starred->createdAt, copied[1]);
    const auto tagged = storedRow(earlier[1].id);
    ASSERT_TRUE(tagged);
    EXPECT_EQ(tagged->folderID, tag.id);
    // Deleted in the log, then copied again: a copy afresh, not the deleted row's star back.
    const auto copiedAfresh = storedRow(earlier[2].id);
    ASSERT_TRUE(copiedAfresh);
    EXPECT_FALSE(copiedAfresh->isFavorite);
    EXPECT_EQ(copiedAfresh->createdAt, copied[3]);
    // Deleted in the log and only starred since: the delete stands.
    EXPECT_FALSE(storedRow(earlier[3].id));
}

TEST_F(Durability, FileSetAsideAtOpeningIsToldWhenTheHandlerArrives) {
    std::ofstream(historyFile(), std::ios::binary) << std::string(5000, '\x7f');
    openWatchedStore();
    ASSERT_THAT(notices, SizeIs(1u));
    EXPECT_THAT(notices.front(), HasSubstr((dir / "history.sqlite3.unusable-").string()));
    store->addText("fresh", std::nullopt, std::nullopt);
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(Durability, HugeCopyIsHeldCutInTheWindowAndWholeInTheFile) {
    openStore();
    std::string huge;
    for (int i = 0; i < 2000; ++i)
        huge += "line " + std::to_string(i) + " ✓ العربية\n";
    store->addText(huge, std::nullopt, std::nullopt);

    const auto shown = store->items.get().front();
    EXPECT_TRUE(shown.isTextTruncated);
    EXPECT_LT(shown.text->size(), 4000u);
    EXPECT_TRUE(huge.starts_with(*shown.text));
    EXPECT_EQ(store->fullText(shown), huge);
    EXPECT_EQ(storedRow(shown.id)->text, huge);

    clock.advance(1);
    store->addText("between", std::nullopt, std::nullopt);
    store->addText(huge, std::nullopt, std::nullopt);
    EXPECT_THAT(store->items.get(), SizeIs(2u));
    EXPECT_EQ(store->items.get().front().id, shown.id);
}

TEST_F(Durability, ManyFilesOfOneCopyAreStoredAndPublishedOnce) {
    openStore();
    std::filesystem::create_directories(dir / "many");
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 400; ++i) {
        paths.push_back(dir / "many" / ("файл " + std::to_string(i) + ".txt"));
        std::ofstream(paths.back()) << i;
    }
    store->addFile(paths[7], "org.gnome.Nautilus", "Files");
    int publishes = 0;
    auto counted = store->items.changed.connect([&publishes](const auto&) { ++publishes; });
    inserts = 0;

    store->addFiles(paths, "org.gnome.Nautilus", "Files");

    EXPECT_EQ(publishes, 1);
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(storedCount(), 400);
    ASSERT_THAT(store->items.get(), SizeIs(HistoryStore::maxSessionItems));
    EXPECT_EQ(store->items.get().front().filePath, paths.back().string());
    EXPECT_EQ(store->items.get()[1].filePath, paths[398].string());
    store->resetToInitialPage();
    EXPECT_EQ(store->items.get().front().filePath, paths.back().string());
    EXPECT_EQ(store->items.get()[1].filePath, paths[398].string());
}

TEST_F(Durability, FileInAFolderThatIsAwayIsKeptAndAVanishedFileGoes) {
    openStore();
    std::filesystem::create_directories(dir / "here");
    std::ofstream(dir / "here" / "gone.txt") << "x";
    store->addFile(dir / "here" / "gone.txt", std::nullopt, std::nullopt);
    store->addFile("/media/unplugged-drive-4f1c/отчёт.pdf", std::nullopt, std::nullopt);
    std::filesystem::remove(dir / "here" / "gone.txt");

    const auto removed = store->pruneMissingFiles();
    ASSERT_THAT(removed, SizeIs(1u));
    EXPECT_EQ(removed.front().fileName, "gone.txt");
    ASSERT_THAT(store->items.get(), SizeIs(1u));
    EXPECT_EQ(store->items.get().front().fileName, "отчёт.pdf");
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(Durability, CleanUpRemovesImageFilesNoRowNamesAndKeepsTheRest) {
    openStore();
    const auto kept = seedImage(pngBytes(64, 1), start);
    std::ofstream(dir / "images" / "ABANDONED.png") << "no row";
    std::ofstream(dir / "images" / (kept.id.toString() + ".png.partial")) << "cut short";
    ASSERT_TRUE(
        store->addImage(pngBytes(80, 2), std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    const auto added = store->items.get().front();

    EXPECT_EQ(store->removeUnnamedImageFiles(), 2u);
    EXPECT_THAT(imageFiles(),
                ::testing::UnorderedElementsAre(*kept.imageFilename, *added.imageFilename));
}

TEST_F(Durability, CleanUpGoesByWhatTheRowsNameNotByTheFilesNames) {
    // A row whose file has another name (an older layout), and a file named after a row that
    // names another file.
    ClipboardItem renamed;
    renamed.id = Uuid::generate();
    renamed.kind = ItemKind::image;
    renamed.imageFilename = "снимок экрана 😀.png";
    renamed.createdAt = Date{start};
    seed({renamed});
    std::filesystem::create_directories(dir / "images");
    std::ofstream(dir / "images" / *renamed.imageFilename) << "named";
    const std::string stray = renamed.id.toString() + ".png";
    std::ofstream(dir / "images" / stray) << "no row names it";
    const auto own = seedImage(pngBytes(64, 3), start + 1);
    openStore();

    EXPECT_EQ(store->removeUnnamedImageFiles(), 1u);
    EXPECT_THAT(imageFiles(),
                ::testing::UnorderedElementsAre(*renamed.imageFilename, *own.imageFilename));
}

TEST_F(Durability, CleanUpLeavesImageFilesAloneWhenTheRowsCannotBeRead) {
    openStore();
    std::ofstream(dir / "images" / "UNKNOWN.png") << "maybe named";
    store->close();
    EXPECT_EQ(store->removeUnnamedImageFiles(), 0u);
    EXPECT_THAT(imageFiles(), ElementsAre("UNKNOWN.png"));
}

// The history file replaced by rename while the program runs: a copy of it taken without its
// log, cut short, renamed over it. The writer's connection keeps the file it opened (now
// without a name) and the session's copies go there: they are kept, written back to the path,
// and the file put there is set aside and told, at the first write after it came.
struct Replacement {
    const char* name;
    // What is put at the path: from a copy of the file as it stands.
    std::function<void(const std::filesystem::path& copy)> make;
    const char* told;
    // How the other file is named once set aside.
    const char* setAsideAs;
    friend void PrintTo(const Replacement& replacement, std::ostream* out) {
        *out << replacement.name;
    }
};

class ReplacedByRename : public Durability, public ::testing::WithParamInterface<Replacement> {};

TEST_P(ReplacedByRename, KeepsTheSessionsCopiesAndTellsWhereTheOtherFileWent) {
    std::vector<ClipboardItem> earlier;
    for (int i = 0; i < 1800; ++i)
        earlier.push_back(
            textRecord("earlier " + std::to_string(i) + " " + std::string(200, 'e'), start + i));
    {
        SQLiteHistoryDatabase last(historyFile());
        ASSERT_FALSE(last.open().has_value());
        ASSERT_TRUE(last.insertBatch(earlier));
    }
    openWatchedStore();
    store->scheduleStartUpUpkeep();
    settle();
    std::vector<std::string> copies;
    const auto copy = [&](int i) {
        copies.push_back("this session " + std::to_string(i) + " · שלום");
        clock.advance(1);
        store->addText(copies.back(), "org.example.editor", "Editor");
        settle();
    };
    copy(0);
    copy(1);
    const auto other = dir / "history.sqlite3.copy";
    std::filesystem::copy_file(historyFile(), other);
    GetParam().make(other);
    std::filesystem::rename(other, historyFile());
    for (int i = 2; i < 7; ++i)
        copy(i);
    // Told while the session runs.
    EXPECT_THAT(notices, ElementsAre(AllOf(HasSubstr(GetParam().told),
                                           HasSubstr((dir / GetParam().setAsideAs).string()))));
    store->close();
    store.reset();

    openWatchedStore();
    EXPECT_EQ(storedCount(), 1807);
    for (const auto& text : copies)
        EXPECT_TRUE(store->filtered(text, ItemCategory::all).size() == 1) << text;
    EXPECT_EQ(textsOf(store->items.get()).front(), copies.back());
    EXPECT_THAT(notices, SizeIs(1u)); // nothing more at the next start
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, ReplacedByRename,
    ::testing::Values(Replacement{"cut_to_60_percent",
                                  [](const std::filesystem::path& copy) {
                                      std::filesystem::resize_file(
                                          copy, std::filesystem::file_size(copy) * 6 / 10);
                                  },
                                  "The history file was damaged; ", "history.sqlite3.unusable-"},
                      Replacement{"whole", [](const std::filesystem::path&) {},
                                  "Another history file was put in the place of the one open",
                                  "history.sqlite3.replacement-"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same just before the end, with no write after it: the close keeps the history it has
// open. Also when the file was removed instead.
class ReplacedBeforeTheEnd : public Durability, public ::testing::WithParamInterface<bool> {};

TEST_P(ReplacedBeforeTheEnd, KeepsTheSessionsCopies) {
    const bool removed = GetParam();
    seedTexts(300, "earlier " + std::string(300, 'e') + " ");
    openWatchedStore();
    store->scheduleStartUpUpkeep();
    settle();
    for (int i = 0; i < 3; ++i) {
        clock.advance(1);
        store->addText("this session " + std::to_string(i), "org.example.editor", "Editor");
    }
    settle();
    if (removed) {
        std::filesystem::remove(historyFile());
    } else {
        const auto other = dir / "history.sqlite3.copy";
        std::filesystem::copy_file(historyFile(), other);
        std::filesystem::resize_file(other, std::filesystem::file_size(other) * 6 / 10);
        std::filesystem::rename(other, historyFile());
    }
    store->close();
    store.reset();

    openWatchedStore();
    EXPECT_EQ(storedCount(), 303);
    EXPECT_THAT(textsOf(store->items.get()),
                testing::IsSupersetOf({"this session 0", "this session 1", "this session 2"}));
}

INSTANTIATE_TEST_SUITE_P(Ends, ReplacedBeforeTheEnd, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "removed" : "renamed_over");
});

struct NoticeCase {
    const char* name;
    StorageNotice notice;
    std::string text;
};

class NoticeText : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeText, ReadsAsTheUserIsTold) {
    EXPECT_EQ(GetParam().notice.text(), GetParam().text);
}

StorageNotice cannotSave(StorageFaultKind kind, std::string message = {}) {
    StorageNotice notice;
    notice.kind = StorageNotice::Kind::cannotSave;
    notice.fault = {kind, 0, std::move(message)};
    return notice;
}

StorageNotice movedAside(HistoryFileProblem problem, std::int64_t saved, bool moved = true) {
    HistoryRecovery recovery;
    recovery.problem = problem;
    recovery.savedItems = saved;
    if (moved)
        recovery.setAsidePath = "/data/tandle/history.sqlite3.unusable-1";
    return StorageNotice::movedAsideFrom("/data/tandle", recovery);
}

StorageNotice folderReadOnly(bool unshownChanges) {
    return StorageNotice::readOnlyFolder("/data/tandle", unshownChanges);
}

StorageNotice imagesDropped(std::size_t count) {
    StorageNotice notice;
    notice.kind = StorageNotice::Kind::imagesDropped;
    notice.dropped = count;
    return notice;
}

StorageNotice imagesHeld(StorageFaultKind kind) {
    StorageNotice notice;
    notice.kind = StorageNotice::Kind::imagesHeld;
    notice.fault.kind = kind;
    return notice;
}

INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeText,
    ::testing::Values(
        NoticeCase{"disk_full", cannotSave(StorageFaultKind::diskFull), diskFullText},
        NoticeCase{"read_only", cannotSave(StorageFaultKind::readOnly),
                   "History can't be saved: the history file is read-only"},
        NoticeCase{"locked", cannotSave(StorageFaultKind::locked),
                   "History can't be saved: the history file is locked by another program"},
        NoticeCase{"other", cannotSave(StorageFaultKind::other, "disk I/O error"),
                   "History can't be saved: disk I/O error"},
        NoticeCase{"damaged_many", movedAside(HistoryFileProblem::damaged, 12),
                   "The history file was damaged; 12 items were saved in a new one and the "
                   "damaged file moved to:\n/data/tandle/history.sqlite3.unusable-1"},
        NoticeCase{"damaged_one", movedAside(HistoryFileProblem::damaged, 1),
                   "The history file was damaged; 1 item was saved in a new one and the damaged "
                   "file moved to:\n/data/tandle/history.sqlite3.unusable-1"},
        NoticeCase{"foreign", movedAside(HistoryFileProblem::foreign, 0),
                   "The file at the history's place belongs to another program; a new history "
                   "was started and the file moved to:\n/data/tandle/history.sqlite3.unusable-1"},
        NoticeCase{"not_a_database", movedAside(HistoryFileProblem::notADatabase, 0),
                   "The history file could not be read; a new history was started and the file "
                   "moved to:\n/data/tandle/history.sqlite3.unusable-1"},
        NoticeCase{"replaced", movedAside(HistoryFileProblem::replaced, 7),
                   "Another history file was put in the place of the one open; the open history "
                   "was kept and that file moved to:\n/data/tandle/history.sqlite3.unusable-1"},
        NoticeCase{"not_moved", movedAside(HistoryFileProblem::notADatabase, 0, false),
                   "The history file can't be used and can't be moved aside: history is not "
                   "saved. Its folder:\n/data/tandle"},
        NoticeCase{"folder_read_only", folderReadOnly(false),
                   "History can't be saved: its folder can't be written. Your history is shown; "
                   "new copies are kept only until you quit:\n/data/tandle"},
        NoticeCase{"folder_read_only_with_log", folderReadOnly(true),
                   "History can't be saved: its folder can't be written. Its latest changes are "
                   "not shown; new copies are kept only until you quit:\n/data/tandle"},
        NoticeCase{"file_read_only", StorageNotice::readOnlyFile("/data/tandle/history.sqlite3"),
                   "History can't be saved: the history file can't be written. Your history is "
                   "shown; new copies are kept only until you quit:\n/data/tandle/history.sqlite3"},
        NoticeCase{"shared_memory_read_only",
                   StorageNotice::readOnlySharedMemory("/data/tandle/history.sqlite3-shm"),
                   "History can't be saved: its shared-memory file can't be written. Your "
                   "history is shown; new copies are kept only until you quit:\n"
                   "/data/tandle/history.sqlite3-shm"},
        NoticeCase{"images_dropped", imagesDropped(3),
                   "Too many images are waiting to be saved: the 3 oldest images were dropped"},
        NoticeCase{"images_disk_full", imagesHeld(StorageFaultKind::diskFull),
                   "Images can't be saved: disk full; they are kept and saved once it works "
                   "again"},
        NoticeCase{"saved_again", StorageNotice::savedAgainNotice(), savedAgainText},
        NoticeCase{"one_change_lost", StorageNotice::changesLostOf(1),
                   "Tandle was quit while the history couldn't be saved: one change made "
                   "meanwhile was lost. Copy again what you need"},
        NoticeCase{"changes_lost", StorageNotice::changesLostOf(4),
                   "Tandle was quit while the history couldn't be saved: 4 changes made "
                   "meanwhile were lost. Copy again what you need"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandle::test
