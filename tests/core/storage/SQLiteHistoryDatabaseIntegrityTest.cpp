// When the opening checks the history file whole, and the check apart that stands in for it.
#include "core/storage/SessionRecord.h"
#include "tests/core/storage/HistoryFixture.h"
#include "tests/support/DamagedHistory.h"

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <iterator>

using namespace tandle;
using namespace tandle::test;
using ::testing::SizeIs;

namespace {

// Each row holds over 900 characters, so about four fit a 4 KB page and the table spreads over
// some fifty leaves. Damage to a few of them then costs only a small share of the rows.
constexpr int rowCount = 200;
constexpr std::int64_t day = 24 * 3600;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Wall-clock time, because the record's check date has to stay comparable from one run to the
// next.
std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A history of `rowCount` rows over many pages, closed cleanly (its session record says so).
void writeHistory(const std::filesystem::path& file) {
    // The database closes when it leaves this scope, and that close writes the session record the
    // tests go on to read or alter. An empty result from open means success.
    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    std::vector<ClipboardItem> items;
    for (int i = 0; i < rowCount; ++i)
        items.push_back(textItem("row " + std::to_string(i) + " " + std::string(900, 'x'), i));
    ASSERT_TRUE(db.insertBatch(items));
}

// A missing record fails the test but does not stop it: the caller goes on with a default one.
historyFile::SessionRecord recordOf(const std::filesystem::path& file) {
    auto record = historyFile::readSessionRecord(historyFile::sessionRecordPath(file));
    EXPECT_TRUE(record.has_value());
    return record.value_or(historyFile::SessionRecord{});
}

// The rows of the damaged leaves are gone; every other row is saved into the new history. The
// file set aside holds `damagedBytes` when given (nothing wrote to it before it was judged).
void expectSalvaged(SQLiteHistoryDatabase& db,
                    const std::optional<std::string>& damagedBytes = std::nullopt) {
    // The assertion comes first because the lines below dereference the recovery. A fatal failure
    // here leaves only this helper, not the test that called it.
    ASSERT_TRUE(db.recovery().has_value());
    EXPECT_EQ(db.recovery()->problem, HistoryFileProblem::damaged);
    // The floor allows up to 30 of the 200 rows to be lost with the damaged leaves; the upper
    // bound proves that the damage did reach some rows.
    EXPECT_GE(db.recovery()->savedItems, 170);
    EXPECT_LT(db.recovery()->savedItems, rowCount);
    EXPECT_THAT(db.fetchAll(), SizeIs(static_cast<std::size_t>(db.recovery()->savedItems)));
    ASSERT_TRUE(db.recovery()->setAsidePath.has_value());
    // Compared as a plain boolean, so that a mismatch does not print the whole file.
    if (damagedBytes) {
        EXPECT_TRUE(fileBytes(*db.recovery()->setAsidePath) == *damagedBytes);
    }
    EXPECT_FALSE(db.integrityCheckOwed());
}

struct EndCase {
    const char* name;
    // Turns the record a clean close left into the one this ending leaves.
    std::function<void(const std::filesystem::path& file)> ending;
};

// Reads the record, alters it and writes it back, so that each case differs from a clean close
// only in the fields it touches.
void changeRecord(const std::filesystem::path& file,
                  const std::function<void(historyFile::SessionRecord&)>& change) {
    auto record = recordOf(file);
    change(record);
    ASSERT_TRUE(historyFile::writeSessionRecord(historyFile::sessionRecordPath(file), record));
}

class DistrustedFile : public ::testing::TestWithParam<EndCase> {};

} // namespace

TEST_P(DistrustedFile, IsCheckedWholeAtOpeningAndItsReadableRowsSaved) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    writeHistory(file);
    // The damage is done after the clean close and before the ending, and the bytes are kept to
    // show later that the file set aside is the damaged one, unaltered.
    const std::string damaged = damageLeavesUnnoticed(file, 3);
    GetParam().ending(file);

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    expectSalvaged(db, damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DistrustedFile,
    ::testing::Values(
        EndCase{
            "killed_while_open",
            [](const auto& file) { changeRecord(file, [](auto& record) { record.open = true; }); }},
        EndCase{"no_record_older_version_or_copied_file",
                [](const auto& file) {
                    std::filesystem::remove(historyFile::sessionRecordPath(file));
                }},
        EndCase{"record_cut_short",
                [](const auto& file) {
                    // The text stops partway through the record, so it cannot be read as a
                    // complete one and counts as no proof of a clean close.
                    std::ofstream(historyFile::sessionRecordPath(file), std::ios::trunc)
                        << "tandle-history-session 1\nclosed 0 17";
                }},
        EndCase{"damage_met_while_in_use",
                [](const auto& file) {
                    changeRecord(file, [](auto& record) { record.damageSeen = true; });
                }},
        EndCase{"last_check_older_than_the_interval",
                [](const auto& file) {
                    changeRecord(file, [](auto& record) {
                        // One day past the interval, so the time the test takes cannot tip the
                        // result.
                        record.checkedAt =
                            secondsNow() - SQLiteHistoryDatabase::checkIntervalSeconds - day;
                    });
                }},
        EndCase{"never_checked",
                [](const auto& file) {
                    changeRecord(file, [](auto& record) { record.checkedAt = 0; });
                }},
        EndCase{"check_dated_in_the_future",
                [](const auto& file) {
                    // A date ahead of the clock cannot count as a recent check, or the next one
                    // would be put off until the clock caught up.
                    changeRecord(file,
                                 [](auto& record) { record.checkedAt = secondsNow() + 30 * day; });
                }},
        EndCase{"file_changed_since_the_close",
                [](const auto& file) {
                    // The record is altered rather than the file: the two no longer agree, while
                    // the damaged bytes stay as they were for the comparison.
                    changeRecord(file, [](auto& record) { record.identity.size += 4096; });
                }},
        EndCase{"log_left_beside_it",
                [](const auto& file) {
                    changeRecord(file, [](auto& record) { record.identity.logSize = 32; });
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryIntegrity, CleanlyClosedFileIsTrustedAtOpeningAndTheCheckApartFindsItsDamage) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    writeHistory(file);
    // The opening below still trusts the file, so this damage does not disturb the match between
    // the file and its record.
    damageLeavesUnnoticed(file, 3);

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    EXPECT_FALSE(db.recovery().has_value());
    // Trusting the file at opening only postpones the check: it is still owed to this session.
    ASSERT_TRUE(db.integrityCheckOwed());

    // Running the check only yields a result; it reaches the session record through
    // recordIntegrity.
    EXPECT_EQ(db.startIntegrityCheck()->run(), IntegrityResult::damaged);
    db.recordIntegrity(IntegrityResult::damaged);
    // Killed right now, the next opening would check the file whole.
    EXPECT_TRUE(recordOf(file).damageSeen);
    // The same object is opened again. The damage just recorded makes this opening check the file
    // whole and salvage it.
    ASSERT_FALSE(db.open().has_value());
    // The session's own writes reached the file before it was set aside.
    expectSalvaged(db);
}

TEST(HistoryIntegrity, IntactFileIsTrustedAfterEachCleanCloseAndItsPassedCheckRecorded) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    writeHistory(file);
    {
        SQLiteHistoryDatabase db(file);
        ASSERT_FALSE(db.open().has_value());
        ASSERT_TRUE(db.integrityCheckOwed());
        EXPECT_TRUE(recordOf(file).open);
        EXPECT_EQ(db.startIntegrityCheck()->run(), IntegrityResult::passed);
        // The stored date is pushed back to 1, so the recent date read below can only come from
        // recordIntegrity and not from the earlier close.
        changeRecord(file, [](auto& record) { record.checkedAt = 1; });
        db.recordIntegrity(IntegrityResult::passed);
        EXPECT_FALSE(db.integrityCheckOwed());
        EXPECT_GE(recordOf(file).checkedAt, secondsNow() - day);
        // A write after the check changes the file, so the close has to record its identity afresh
        // for the next opening to trust it.
        EXPECT_TRUE(db.insert(textItem("made after the check", 500)));
    }
    const auto record = recordOf(file);
    EXPECT_FALSE(record.open);
    EXPECT_FALSE(record.damageSeen);
    EXPECT_EQ(record.identity, historyFile::identityOf(file));

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    EXPECT_FALSE(db.recovery().has_value());
    // A passed check settles the debt for its own session only; the next opening owes one again.
    EXPECT_TRUE(db.integrityCheckOwed());
    EXPECT_THAT(db.fetchAll(), SizeIs(rowCount + 1u));
}

TEST(HistoryIntegrity, DamageMetWhileInUseIsRecordedAndCheckedAtTheNextOpening) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    writeHistory(file);
    {
        SQLiteHistoryDatabase db(file);
        ASSERT_FALSE(db.open().has_value());
        ASSERT_TRUE(db.integrityCheckOwed());
        // Damaged under an open connection, after the opening has trusted the file.
        damageLeavesUnnoticed(file, 3);
        // Reading every row runs into the damaged pages.
        EXPECT_LT(db.fetchAll().size(), static_cast<std::size_t>(rowCount));
    }
    // The clean close took the file as it is now; only the damage seen calls for the check.
    const auto record = recordOf(file);
    EXPECT_FALSE(record.open);
    EXPECT_TRUE(record.damageSeen);
    EXPECT_EQ(record.identity, historyFile::identityOf(file));

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    expectSalvaged(db);
}

TEST(HistoryIntegrity, NewHistoryIsCheckedByBeingNew) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    EXPECT_FALSE(db.integrityCheckOwed());
    // The check date is already on disk while the database is open, not only after its close.
    EXPECT_GE(recordOf(file).checkedAt, secondsNow() - day);
}

TEST(HistoryIntegrity, CheckHandedOutBeforeTheCloseNeverOpensTheFileAfterIt) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    writeHistory(file);
    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    // Taken while the database is open but run after the close, as a background thread that starts
    // late would do.
    const auto check = db.startIntegrityCheck();
    db.close();
    EXPECT_EQ(check->run(), IntegrityResult::undecided);
    // Opening a database in write-ahead mode creates this log, so its absence shows that the late
    // check left the file alone.
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    // An undecided check changes nothing: the record is the clean close's.
    db.recordIntegrity(IntegrityResult::undecided);
    EXPECT_FALSE(recordOf(file).open);
}
