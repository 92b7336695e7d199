// Files at the history path that cannot serve as our history, and older files of ours.
#include "tests/core/storage/HistoryFixture.h"
#include "tests/support/DamagedHistory.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <random>

using namespace tandle;
using namespace tandle::test;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Binary mode keeps the bytes exact for comparison. A path that cannot be opened gives an empty
// string, so a missing file reads the same as an empty one.
std::string fileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes have left its buffer
// before a test opens the file as a database.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The fixed seed gives the same bytes on each run, so a failure repeats. A shorter call returns
// the start of what a longer one returns.
std::string randomBytes(std::size_t size) {
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

// A whole SQLite file made by a plain connection: `sql` run on a new file, WAL folded in.
std::string sqliteFile(const TempDir& scratch, const std::string& sql) {
    const auto path = scratch / "made.sqlite3";
    // A file left by an earlier call would make CREATE TABLE fail on a table that exists. Removing
    // a path that isn't there is no error.
    std::filesystem::remove(path);
    {
        // The block ends the connection's life before the file is read back; bytes read while it
        // was open could lack what still sits in the log.
        RawSqlite raw(path);
        raw.exec(sql);
    }
    return fileContents(path);
}

// A history of ours with `count` rows, each text long enough to spread over many pages.
void writeHistory(const std::filesystem::path& file, int count) {
    SQLiteHistoryDatabase db(file);
    // open() returns a value when it fails, so an empty result means success. An ASSERT here
    // leaves this helper alone: the failure is recorded, but the calling test runs on.
    ASSERT_FALSE(db.open().has_value());
    std::vector<ClipboardItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(textItem("row " + std::to_string(i) + " " + std::string(900, 'x'), i));
    ASSERT_TRUE(db.insertBatch(items));
} // closing folds the log into the file

// The log set aside beside a history shares its prefix and ends in -wal; skipping it makes one
// recovery count as one file. Any other suffix is still counted.
std::vector<std::filesystem::path> setAsideFiles(const TempDir& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("history.sqlite3.unusable-") &&
            !entry.path().filename().string().ends_with("-wal"))
            found.push_back(entry.path());
    return found;
}

// After a recovery the history file is a new, marked, working history.
void expectWorkingNewHistory(SQLiteHistoryDatabase& db, const std::filesystem::path& file) {
    // This adds a row, so a test must take its counts of recovered items before calling here. Rows
    // saved by the recovery may be present too, hence at least one rather than exactly one. The
    // mark is read over a second connection, which shows that it reached the database and isn't
    // just held by db.
    EXPECT_TRUE(db.insert(textItem("after", 100)));
    ASSERT_THAT(db.fetchAll(), SizeIs(::testing::Ge(1u)));
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("PRAGMA application_id;"),
              std::to_string(SQLiteHistoryDatabase::applicationID));
}

// The bytes come from a function so that the file is built while the test runs, when a scratch
// directory exists, and not while the cases are registered. The name becomes part of the test's
// name, so it must keep to letters, digits and underscores.
struct UnusableCase {
    const char* name;
    HistoryFileProblem problem;
    std::function<std::string(const TempDir&)> bytes;
};

class UnusableFile : public ::testing::TestWithParam<UnusableCase> {};

} // namespace

TEST_P(UnusableFile, IsMovedAsideUnchangedAndANewHistoryStarts) {
    TempDir dir, scratch;
    const auto file = dir / "history.sqlite3";
    const std::string original = GetParam().bytes(scratch);
    writeBytes(file, original);

    SQLiteHistoryDatabase db(file);
    // An unusable file doesn't make opening fail: the history starts anew, and recovery() is where
    // the caller learns what happened to the old file.
    ASSERT_FALSE(db.open().has_value());

    ASSERT_TRUE(db.recovery().has_value());
    EXPECT_EQ(db.recovery()->problem, GetParam().problem);
    ASSERT_TRUE(db.recovery()->setAsidePath.has_value());
    EXPECT_EQ(db.recovery()->setAsidePath->parent_path(), dir.path());
    EXPECT_THAT(setAsideFiles(dir), SizeIs(1u));
    EXPECT_EQ(fileContents(*db.recovery()->setAsidePath), original);
    EXPECT_THAT(db.fetchAll(), IsEmpty());
    expectWorkingNewHistory(db, file);
    // Still untouched once the new history has been written to.
    EXPECT_EQ(fileContents(*db.recovery()->setAsidePath), original);
}

// In the header case the length 16 takes in the literal's closing zero byte, which belongs to
// SQLite's header: 15 characters, that byte and 4080 random ones make 4096. The file thus passes a
// look at its first bytes and fails on what follows.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableFile,
    ::testing::Values(
        UnusableCase{"random_bytes", HistoryFileProblem::notADatabase,
                     [](const TempDir&) { return randomBytes(8192); }},
        UnusableCase{"short_text", HistoryFileProblem::notADatabase,
                     [](const TempDir&) { return std::string("notes: ünïcödé, עברית, 😀\n"); }},
        UnusableCase{
            "sqlite_header_then_garbage", HistoryFileProblem::notADatabase,
            [](const TempDir&) { return std::string("SQLite format 3", 16) + randomBytes(4080); }},
        UnusableCase{"other_application_by_its_id", HistoryFileProblem::foreign,
                     [](const TempDir& scratch) {
                         // The table has column names that ours uses too, so it is the nonzero
                         // application id that must decide here. An id of 0 is judged by the
                         // tables instead.
                         return sqliteFile(scratch,
                                           "PRAGMA application_id = 1234; CREATE TABLE items "
                                           "(id TEXT PRIMARY KEY, kind TEXT, created_at REAL);");
                     }},
        UnusableCase{"other_application_by_its_tables", HistoryFileProblem::foreign,
                     [](const TempDir& scratch) {
                         // No application id is set, so it stays at SQLite's default of 0 and the
                         // tables have to tell whose file this is.
                         return sqliteFile(scratch, "CREATE TABLE notes (body TEXT); INSERT INTO "
                                                    "notes VALUES ('someone else''s');");
                     }},
        UnusableCase{"other_application_with_an_items_table", HistoryFileProblem::foreign,
                     [](const TempDir& scratch) {
                         // The table's name matches ours but its columns don't: a name alone must
                         // not claim the file.
                         return sqliteFile(scratch, "CREATE TABLE items (sku TEXT, price REAL);");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// SQLite takes an empty file for a new database, so there is nothing to set aside and no recovery
// to report.
TEST(HistoryDatabaseRecovery, ZeroLengthFileBecomesTheHistory) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    writeBytes(file, "");
    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    EXPECT_FALSE(db.recovery().has_value());
    EXPECT_THAT(setAsideFiles(dir), IsEmpty());
    expectWorkingNewHistory(db, file);
}

TEST(HistoryDatabaseRecovery, UnmarkedOlderHistoryIsRecognisedByItsTablesAndMarked) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    writeHistory(file, 3);
    {
        RawSqlite raw(file);
        // 0 is what SQLite reports for a file never marked, so this turns a current history into
        // an unmarked one while leaving its tables and rows alone.
        raw.exec("PRAGMA application_id = 0;");
    }
    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    EXPECT_FALSE(db.recovery().has_value());
    EXPECT_THAT(db.fetchAll(), SizeIs(3u));
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("PRAGMA application_id;"),
              std::to_string(SQLiteHistoryDatabase::applicationID));
}

TEST(HistoryDatabaseRecovery, TruncatedHistorySavesEveryReadableRowIntoANewOne) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    writeHistory(file, 200);
    const std::string whole = fileContents(file);
    // Multiplying first matters in integer arithmetic, as 6 / 10 alone is 0. A file of 200,000
    // bytes keeps its first 120,000.
    const std::string truncated = whole.substr(0, whole.size() * 6 / 10);
    writeBytes(file, truncated);

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    ASSERT_TRUE(db.recovery().has_value());
    EXPECT_EQ(db.recovery()->problem, HistoryFileProblem::damaged);
    const auto saved = db.fetchAll();
    // How many rows survive depends on the page layout, so the bounds ask only that a fair number
    // were saved and that the cut cost some.
    EXPECT_GT(saved.size(), 50u);
    EXPECT_LT(saved.size(), 200u);
    EXPECT_EQ(db.recovery()->savedItems, static_cast<std::int64_t>(saved.size()));
    for (const auto& item : saved)
        EXPECT_THAT(*item.text, ::testing::StartsWith("row "));
    ASSERT_TRUE(db.recovery()->setAsidePath.has_value());
    EXPECT_EQ(fileContents(*db.recovery()->setAsidePath), truncated);
    expectWorkingNewHistory(db, file);
}

TEST(HistoryDatabaseRecovery, MalformedPagesInTheMiddleAreSteppedOver) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    writeHistory(file, 200);
    std::vector<std::string> leaves;
    std::size_t pageSize = 0;
    {
        RawSqlite raw(file);
        // dbstat lists the pages each table occupies, so the damage can be aimed at row data.
        // Hitting the schema page or an inner page would test something else.
        leaves = raw.column("SELECT pageno FROM dbstat WHERE name = 'items' AND pagetype = "
                            "'leaf' ORDER BY pageno;");
        pageSize = std::stoul(raw.scalar("PRAGMA page_size;"));
    }
    // More than ten leaves leave intact ones on both sides of the damage: with 11, places 5, 6 and
    // 7 are hit.
    ASSERT_GT(leaves.size(), 10u);
    std::string bytes = fileContents(file);
    // Scribble over three leaves of the table in its middle.
    for (std::size_t n = leaves.size() / 2; n < leaves.size() / 2 + 3; ++n) {
        // SQLite numbers pages from 1, so with pages of 4096 bytes page 3 starts at byte 8192.
        const std::size_t from = (std::stoul(leaves[n]) - 1) * pageSize;
        for (std::size_t i = from; i < from + pageSize; ++i)
            bytes[i] = static_cast<char>(0xA5);
    }
    writeBytes(file, bytes);

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    ASSERT_TRUE(db.recovery().has_value());
    EXPECT_EQ(db.recovery()->problem, HistoryFileProblem::damaged);
    // Only the rows of the three leaves are lost: reading on past them, not stopping there.
    EXPECT_GE(db.recovery()->savedItems, 170);
    // A full 200 would mean that the scribbling missed the rows. At four rows to a page, three
    // leaves cost about 12, well within the 30 that the lower bound allows.
    EXPECT_LT(db.recovery()->savedItems, 200);
    EXPECT_THAT(db.fetchAll(), SizeIs(static_cast<std::size_t>(db.recovery()->savedItems)));
}

// Which leaves of the table, in rowid order, a failing disk scribbled over.
struct DamagedLeavesCase {
    const char* name;
    // Place counts from 0 up to count - 1, and true picks that leaf for damage.
    std::function<bool(std::size_t place, std::size_t count)> chosen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const DamagedLeavesCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedLeaves : public ::testing::TestWithParam<DamagedLeavesCase> {};

// Every row a lookup by its rowid still reads from the damaged file is saved, however many
// stretches of the table are damaged and wherever they lie; and nothing but the file itself
// (with a log that holds something) is set aside.
TEST_P(DamagedLeaves, EveryRowALookupByRowidReadsIsSaved) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    constexpr int rows = 3000;
    {
        SQLiteHistoryDatabase db(file);
        ASSERT_FALSE(db.open().has_value());
        std::vector<ClipboardItem> items;
        // The run of x goes from 40 to 939 characters, 40 for row 0 and 77 for row 1, so leaves
        // hold differing numbers of rows.
        for (int i = 0; i < rows; ++i)
            items.push_back(
                textItem("row " + std::to_string(i) + " · строка " +
                             std::string(static_cast<std::size_t>(40 + (i * 37) % 900), 'x'),
                         i));
        ASSERT_TRUE(db.insertBatch(items));
    }
    ASSERT_GT(damageLeavesInRowidOrder(file, GetParam().chosen), 0u);
    // Without the last session's record the opening checks the file whole.
    std::filesystem::remove(historyFile::sessionRecordPath(file));

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    ASSERT_TRUE(db.recovery().has_value());
    ASSERT_TRUE(db.recovery()->setAsidePath.has_value());
    const auto setAside = *db.recovery()->setAsidePath;
    // The expected ids are looked up in the file set aside, apart from the recovery under test, so
    // the two sets are found independently.
    const auto readable = idsReadableByRowid(setAside, rows + 100);
    std::set<std::string> saved;
    for (const auto& item : db.fetchAll())
        saved.insert(item.id.toString());

    // These bounds keep the comparison below from passing emptily: some rows must be unreadable,
    // and more than 1500 must still be there to save.
    EXPECT_LT(readable.size(), static_cast<std::size_t>(rows));
    EXPECT_GT(readable.size(), static_cast<std::size_t>(rows) / 2);
    EXPECT_EQ(saved.size(), readable.size());
    EXPECT_EQ(saved, readable);
    EXPECT_EQ(db.recovery()->savedItems, static_cast<std::int64_t>(readable.size()));
    EXPECT_FALSE(std::filesystem::exists(setAside.string() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(setAside.string() + "-shm"));
}

// The patterns are one long stretch, many short ones (places 3, 10, 17 and so on) and both ends of
// the table, where there is no intact leaf on one side.
INSTANTIATE_TEST_SUITE_P(
    HistoryDatabaseRecovery, DamagedLeaves,
    ::testing::Values(DamagedLeavesCase{"fortyInTheMiddle",
                                        [](std::size_t place, std::size_t count) {
                                            return place >= count / 2 && place < count / 2 + 40;
                                        }},
                      DamagedLeavesCase{"everySeventh", [](std::size_t place,
                                                           std::size_t) { return place % 7 == 3; }},
                      DamagedLeavesCase{"theFirstAndTheLast",
                                        [](std::size_t place, std::size_t count) {
                                            // Adding to place instead of subtracting from count
                                            // avoids unsigned wraparound when count is below 2.
                                            // With 200 leaves this picks 0, 1, 198 and 199.
                                            return place < 2 || place + 2 >= count;
                                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryDatabaseRecovery, TableWithoutALaterColumnGainsItAndStaysReadable) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    {
        RawSqlite raw(file);
        raw.exec("CREATE TABLE items (id TEXT PRIMARY KEY, kind TEXT NOT NULL, text TEXT, "
                 "created_at REAL NOT NULL, is_favorite INTEGER NOT NULL DEFAULT 0);"
                 "INSERT INTO items (id, kind, text, created_at, is_favorite) VALUES "
                 "('6F0A3C52-9A57-4D43-8E7B-3C2D4E5F6A7B', 'text', 'kept', 5, 1);");
    }
    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    EXPECT_FALSE(db.recovery().has_value());
    const auto all = db.fetchAll();
    ASSERT_THAT(all, SizeIs(1u));
    EXPECT_EQ(all.front().text, "kept");
    EXPECT_TRUE(all.front().isFavorite);
    // The old table has no column for a pixel size, so storing and reading one back shows that an
    // added column works both ways.
    auto image = imageItem("A.png", 10, 6);
    image.imagePixelSize = "2×3";
    EXPECT_TRUE(db.insert(image));
    EXPECT_EQ(db.fetch(image.id)->imagePixelSize, "2×3");
    RawSqlite raw(file);
    // The table was made with five columns, so opening it added ten. A column added to the schema
    // changes this number.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM pragma_table_info('items');"), "15");
}

TEST(HistoryDatabaseFaults, LockHeldByAnotherProgramFailsTheWriteWithItsKind) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    db.setBusyTimeout(1);
    RawSqlite other(file);
    // BEGIN IMMEDIATE takes the write lock at once, and it is held until the COMMIT below. The
    // short busy timeout keeps the insert from waiting long for it.
    other.exec("BEGIN IMMEDIATE; INSERT INTO folders VALUES ('x', 'y', 1);");

    EXPECT_FALSE(db.insert(textItem("waiting", 1)));
    ASSERT_TRUE(db.lastFault().has_value());
    EXPECT_EQ(db.lastFault()->kind, StorageFaultKind::locked);
    EXPECT_THAT(db.lastFault()->message, HasSubstr("locked"));

    other.exec("COMMIT;");
    // The same write now succeeds, so the refused one left the connection usable.
    EXPECT_TRUE(db.insert(textItem("waiting", 1)));
}

TEST(HistoryDatabaseFaults, FullFileFailsTheWriteAsDiskFull) {
    TempDir dir;
    SQLiteHistoryDatabase db(dir / "history.sqlite3");
    ASSERT_FALSE(db.open().has_value());
    RawSqlite raw(dir / "history.sqlite3");
    // Capping the file at its present page count stops it growing, so a text of 20,000 characters
    // finds no room. The history must be open first, so that its tables are already counted.
    db.setPageLimit(std::stoll(raw.scalar("PRAGMA page_count;")));

    EXPECT_FALSE(db.insert(textItem(std::string(20'000, 'z'), 1)));
    ASSERT_TRUE(db.lastFault().has_value());
    EXPECT_EQ(db.lastFault()->kind, StorageFaultKind::diskFull);
    EXPECT_FALSE(db.insertBatch({textItem(std::string(20'000, 'y'), 2)}));
    // Neither the single insert nor the batch may leave a partial row behind.
    EXPECT_THAT(db.fetchAll(), IsEmpty());
}
