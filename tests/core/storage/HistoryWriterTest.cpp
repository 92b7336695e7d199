// The history's one writer: changes written in order on the writer's turns, what the file refuses
// kept and tried again without holding back what does not depend on it, and the end.
#include "core/storage/HistoryWriter.h"
#include "core/storage/ListedPart.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/core/storage/HistoryFixture.h"
#include "tests/support/WriteLockHolder.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Outcome = HistoryWriter::Outcome;

Outcome faultOf(SQLiteHistoryDatabase& db) {
    return db.lastFault().value_or(StorageFault{});
}

class HistoryWriterTest : public HistoryDatabaseTest {
protected:
    HistoryWriterTest() {
        db->setBusyTimeout(1);
        writer = std::make_unique<HistoryWriter>(*db, executor);
        writer->setOnRefused([this](const StorageFault& fault, HistoryWriter::ChangeId) {
            refusals.push_back(fault.kind);
        });
        writer->setOnSavedAgain([this] { ++savedAgain; });
    }
    ~HistoryWriterTest() override {
        if (writer)
            writer->finish(std::chrono::milliseconds(1000));
    }

    // A copy of `record`: written as a row, its landing noted.
    HistoryWriter::ChangeId copy(const ClipboardItem& record) {
        HistoryWriter::Change change;
        change.keys = {record.id};
        change.write = [record](SQLiteHistoryDatabase& database) -> Outcome {
            return database.insert(record) ? Outcome{} : faultOf(database);
        };
        change.landed = [this, text = *record.text](auto) { landed.push_back(text); };
        return writer->queue(std::move(change));
    }
    HistoryWriter::ChangeId star(const ClipboardItem& record) {
        HistoryWriter::Change change;
        change.keys = {record.id};
        change.write = [id = record.id](SQLiteHistoryDatabase& database) -> Outcome {
            return database.toggleFavorite(id, true) ? Outcome{} : faultOf(database);
        };
        change.landed = [this, text = *record.text](auto) { landed.push_back("★ " + text); };
        return writer->queue(std::move(change));
    }
    std::string stored() {
        return RawSqlite(file).scalar(
            "SELECT group_concat(text || CASE is_favorite WHEN 1 THEN ' ★' ELSE '' END, ',') FROM "
            "(SELECT text, is_favorite FROM items ORDER BY created_at);");
    }

    FakeClock clock{Date{1'700'000'000}};
    ManualExecutor executor{&clock};
    std::unique_ptr<HistoryWriter> writer;
    std::vector<std::string> landed;
    std::vector<StorageFaultKind> refusals;
    int savedAgain = 0;
};

TEST_F(HistoryWriterTest, ChangesAreWrittenInOrderOnTheWritersTurnsAndLandOnTheMainQueue) {
    const auto first = textItem("first · первый", 1);
    const auto second = textItem("second 😀", 2);
    copy(first);
    star(first);
    copy(second);
    EXPECT_EQ(writer->queuedCount(), 3u);
    EXPECT_EQ(stored(), "NULL") << "written on the caller's thread";

    // One change a turn: a test can stop between two of them.
    ASSERT_TRUE(executor.runNewestBackground());
    EXPECT_EQ(stored(), "first · первый");
    EXPECT_TRUE(landed.empty()) << "landed off the main queue";
    executor.drain();
    EXPECT_EQ(stored(), "first · первый ★,second 😀");
    EXPECT_THAT(landed, ElementsAre("first · первый", "★ first · первый", "second 😀"));
    EXPECT_EQ(writer->queuedCount(), 0u);
}

// A change the file refuses is kept and tried again 0.5 s later, then at doubling intervals;
// what does not depend on it is written meanwhile, and what does waits for it.
TEST_F(HistoryWriterTest, RefusedChangeIsRetriedWithoutHoldingBackOthers) {
    // The file takes no new page: a large text cannot go in, a short one still fits.
    db->setPageLimit(std::stoll(RawSqlite(file).scalar("PRAGMA page_count;")));
    const auto large = textItem(std::string(200'000, 'L'), 1);
    const auto small = textItem("small", 2);
    copy(large);
    star(large);
    copy(small);
    executor.drain();

    EXPECT_EQ(stored(), "small");
    EXPECT_THAT(landed, ElementsAre("small"));
    EXPECT_THAT(refusals, ElementsAre(StorageFaultKind::diskFull));
    EXPECT_TRUE(writer->isRefusing());
    EXPECT_EQ(writer->queuedCount(), 2u);

    executor.advance(0.4);
    EXPECT_EQ(refusals.size(), 1u) << "tried again before its retry";
    executor.advance(0.2);
    EXPECT_EQ(refusals.size(), 2u);
    executor.advance(0.8);
    EXPECT_EQ(refusals.size(), 2u) << "the second retry waits twice as long";
    executor.advance(0.2);
    EXPECT_EQ(refusals.size(), 3u);

    db->setPageLimit(1'000'000);
    executor.advance(HistoryWriter::retrySeconds);
    EXPECT_EQ(stored(), std::string(200'000, 'L') + " ★,small");
    EXPECT_THAT(landed, ElementsAre("small", std::string(200'000, 'L'), "★ " + large.text.value()));
    EXPECT_EQ(savedAgain, 1);
    EXPECT_FALSE(writer->isRefusing());
}

TEST_F(HistoryWriterTest, ChangeTakenBackBeforeItRunsIsNeverWritten) {
    const auto kept = textItem("kept", 1);
    const auto taken = textItem("taken back", 2);
    copy(kept);
    const auto id = copy(taken);
    EXPECT_TRUE(writer->takeBack(id));
    EXPECT_FALSE(writer->takeBack(id));
    executor.drain();
    EXPECT_EQ(stored(), "kept");
    EXPECT_THAT(landed, ElementsAre("kept"));
}

// A row's insert and its later changes are taken back together or not at all: a set with one
// change begun (or unknown) leaves every one of them queued.
TEST_F(HistoryWriterTest, ChangesTakenBackTogetherGoAllOrNone) {
    const auto a = textItem("a", 1);
    const auto b = textItem("b", 2);
    const auto c = textItem("c", 3);
    std::vector<HistoryWriter::ChangeId> ofA;
    std::optional<bool> takenWhileRunning;
    HistoryWriter::Change insertA;
    insertA.keys = {a.id};
    insertA.write = [&](SQLiteHistoryDatabase& database) -> Outcome {
        takenWhileRunning = writer->takeBack(ofA);
        return database.insert(a) ? Outcome{} : faultOf(database);
    };
    insertA.landed = [this](auto) { landed.push_back("a"); };
    ofA.push_back(writer->queue(std::move(insertA)));
    ofA.push_back(star(a));
    const std::vector ofB = {copy(b), star(b)};
    const std::vector ofC = {copy(c), star(c)};
    constexpr HistoryWriter::ChangeId unknown = 1'000'000;
    EXPECT_FALSE(writer->takeBack(std::vector{ofB[1], unknown}));
    // A change named twice goes once.
    EXPECT_TRUE(writer->takeBack(std::vector{ofC[0], ofC[1], ofC[0]}));
    EXPECT_FALSE(writer->takeBack(ofC));
    executor.drain();
    ASSERT_TRUE(takenWhileRunning.has_value());
    EXPECT_FALSE(*takenWhileRunning);
    EXPECT_EQ(stored(), "a ★,b ★");
    EXPECT_THAT(landed, UnorderedElementsAre("a", "★ a", "b", "★ b"));
}

// The end writes what is left within its budget; against another program's lock it stops
// there and says how many changes were not written.
TEST_F(HistoryWriterTest, TheEndWritesWhatIsLeftWithinItsBudget) {
    copy(textItem("one", 1));
    copy(textItem("two", 2));
    EXPECT_EQ(writer->finish(std::chrono::milliseconds(5000)), 0u);
    EXPECT_EQ(stored(), "one,two");
    EXPECT_THAT(landed, ElementsAre("one", "two"));
    executor.drain(); // its turns queued before the end find nothing to do

    writer = std::make_unique<HistoryWriter>(*db, executor);
    db->setBusyTimeout(60'000);
    copy(textItem("three", 3));
    // The writer's own bookkeeping is no change of the history: not waiting, not left unsaved.
    HistoryWriter::Change verdict;
    verdict.bookkeeping = true;
    verdict.write = [](SQLiteHistoryDatabase&) { return Outcome{}; };
    writer->queue(std::move(verdict));
    EXPECT_EQ(writer->queuedCount(), 1u);
    WriteLockHolder lock(file);
    ASSERT_TRUE(lock.holds());
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(writer->finish(std::chrono::milliseconds(300)), 1u);
    // Bounded by the budget, not the connection's busy timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
    writer.reset();
}

// A change refused for what it is (a value too large, a constraint) is given up after a few
// tries and told; what depends on it then goes on. One refused for what may pass (a lock) is
// kept for ever.
TEST_F(HistoryWriterTest, ChangeNoRetryCanPassIsGivenUpAndWhatDependsOnItGoesOn) {
    std::vector<HistoryWriter::ChangeId> givenUp;
    writer->setOnGivenUp(
        [&givenUp](const StorageFault&, HistoryWriter::ChangeId id) { givenUp.push_back(id); });
    const auto refusedFor = [this](const ClipboardItem& record, int code) {
        HistoryWriter::Change change;
        change.keys = {record.id};
        change.write = [code](SQLiteHistoryDatabase&) -> Outcome {
            StorageFault fault;
            fault.code = code;
            fault.kind = StorageFault::kindOf(code);
            fault.message = sqlite3_errstr(code);
            return fault;
        };
        return writer->queue(std::move(change));
    };
    const auto tooBig = textItem("too big", 1);
    const auto locked = textItem("locked", 2);
    const auto hopeless = refusedFor(tooBig, SQLITE_TOOBIG);
    copy(tooBig); // waits for the change before it, which never passes
    refusedFor(locked, SQLITE_BUSY);
    copy(locked);
    executor.drain();
    EXPECT_EQ(stored(), "NULL"); // no row
    for (int i = 0; i < 12; ++i)
        executor.advance(HistoryWriter::retrySeconds);
    EXPECT_THAT(givenUp, ElementsAre(hopeless));
    EXPECT_EQ(stored(), "too big");
    EXPECT_EQ(writer->queuedCount(), 2u); // the locked one and the copy behind it
}

// A change that outlasts the end's budget (a slow disk) is not waited for: the end keeps its
// budget and counts it, with what waits behind it, as not written.
TEST_F(HistoryWriterTest, TheEndDoesNotWaitPastItsBudgetForTheChangeBeingWritten) {
    std::promise<void> diskDone;
    std::shared_future<void> disk = diskDone.get_future().share();
    std::promise<void> beganWriting;
    HistoryWriter::Change slow;
    slow.write = [disk, &beganWriting](SQLiteHistoryDatabase&) -> Outcome {
        beganWriting.set_value();
        disk.wait();
        return Outcome{};
    };
    writer->queue(std::move(slow));
    copy(textItem("behind it", 1));
    // The writer's thread.
    std::thread writing([this] { executor.runBackground(); });
    beganWriting.get_future().wait();
    auto ended = std::async(std::launch::async,
                            [this] { return writer->finish(std::chrono::milliseconds(200)); });
    const bool inTime = ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(inTime) << "the end waited for the slow change";
    EXPECT_TRUE(writer->isWriting());
    diskDone.set_value();
    EXPECT_EQ(ended.get(), 2u);
    writing.join();
    EXPECT_FALSE(writer->isWriting());
    EXPECT_EQ(stored(), "NULL"); // no row
    EXPECT_TRUE(landed.empty());
    writer.reset();
}

// The writer's own work (here a verdict kept waiting by another program's lock) is stopped at
// the end rather than waited for: it is done again at the next start, and nothing the user
// changed is counted as lost.
TEST_F(HistoryWriterTest, TheEndStopsTheWritersOwnWorkInsteadOfWaitingForIt) {
    db->setBusyTimeout(60'000);
    WriteLockHolder otherProgram(file);
    ASSERT_TRUE(otherProgram.holds());
    std::promise<void> beganWriting;
    HistoryWriter::Change verdict;
    verdict.bookkeeping = true;
    verdict.write = [&beganWriting](SQLiteHistoryDatabase& database) -> Outcome {
        beganWriting.set_value();
        return database.insert(textItem("the writer's own", 1)) ? Outcome{} : faultOf(database);
    };
    writer->queue(std::move(verdict));
    std::thread writing([this] { executor.runBackground(); });
    beganWriting.get_future().wait();
    auto ended = std::async(std::launch::async,
                            [this] { return writer->finish(std::chrono::milliseconds(60'000)); });
    const bool inTime = ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(inTime) << "the end waited for the writer's own work";
    otherProgram.release();
    EXPECT_EQ(ended.get(), 0u);
    writing.join();
    EXPECT_FALSE(writer->isWriting());
    EXPECT_TRUE(refusals.empty());
    EXPECT_EQ(stored(), "NULL"); // nothing of it was written
    writer.reset();
}

// The upkeep's slices go only when no change can be written: a copy made while the index is
// being built waits for one slice at most.
TEST_F(HistoryWriterTest, ChangesGoBeforeTheUpkeep) {
    std::vector<ClipboardItem> rows;
    for (int i = 0; i < static_cast<int>(searchIndex::catchUpLimit.rows) + 100; ++i)
        rows.push_back(textItem("row " + std::to_string(i), i));
    ASSERT_TRUE(db->insertBatch(rows));
    db->close();
    RawSqlite(file).exec("DROP TABLE items_search;");
    ASSERT_FALSE(db->open().has_value());
    ASSERT_TRUE(db->searchIndexBuildOwed());
    writer = std::make_unique<HistoryWriter>(*db, executor);
    writer->wantUpkeep();
    ASSERT_TRUE(executor.runNewestBackground()); // a slice of the build
    const auto listed = RawSqlite(file).scalar("SELECT count(*) FROM items_search_pending;");
    ASSERT_NE(listed, "0");

    copy(textItem("copied during the build", 100000));
    ASSERT_TRUE(executor.runNewestBackground());
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items WHERE text = 'copied during the "
                                     "build';"),
              "1");
    executor.drain();
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items_search_pending;"), "0");
}

TEST_F(HistoryWriterTest, ChangesOfAnotherProgramAreFoundByTheWriter) {
    int told = 0;
    writer->setOnOutsideChange([&told] { ++told; });
    const auto before = writer->outsideVersion();
    writer->probe();
    executor.drain();
    EXPECT_EQ(told, 0);
    RawSqlite(file).exec(
        "INSERT INTO items (id, kind, text, created_at) VALUES ('X', 'text', 'outside', 1);");
    copy(textItem("ours", 2)); // looked for before the change is written
    executor.drain();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(writer->outsideVersion(), before + 1);
    writer->probe();
    executor.drain();
    EXPECT_EQ(told, 1) << "our own change is not another program's";
}

// The writer's connection opened anew (a file replaced, damage found) starts its own count of
// versions: that is no change of another program's.
TEST_F(HistoryWriterTest, OpeningTheFileAgainIsNoChangeOfAnotherProgram) {
    int told = 0;
    writer->setOnOutsideChange([&told] { ++told; });
    RawSqlite(file).exec(
        "INSERT INTO items (id, kind, text, created_at) VALUES ('X', 'text', 'outside', 1);");
    writer->probe();
    executor.drain();
    ASSERT_EQ(told, 1);

    HistoryWriter::Change reopening;
    reopening.barrier = true;
    reopening.reopening = true;
    reopening.write = [](SQLiteHistoryDatabase& database) -> Outcome {
        database.close();
        if (database.open())
            return StorageFault{};
        return std::nullopt;
    };
    writer->queue(std::move(reopening));
    copy(textItem("after the opening", 2));
    writer->probe();
    executor.drain();
    EXPECT_THAT(landed, ElementsAre("after the opening"));
    EXPECT_EQ(told, 1);
}

} // namespace
} // namespace tandle::test
