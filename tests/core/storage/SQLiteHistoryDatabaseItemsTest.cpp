/*
 * Exercises storing, reading, looking up and updating single history items, and the batch writes
 * around them. Most tests write through the database's methods and compare whole items on the way
 * back; a raw SQLite connection inspects stored columns or plants rows and triggers those methods
 * would not write. The lookup tests pin down exact matching: by kind, by every byte of the text,
 * and without reading long texts of another size. The write tests check that a failed batch leaves
 * no trace and no open transaction, and the last one runs inserts and reads from several threads
 * on one database.
 */
#include "tests/core/storage/HistoryFixture.h"
#include "tests/support/ReadCountingVfs.h"

#include <gmock/gmock.h>

#include <thread>

using namespace tandle;
using namespace tandle::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace std::string_literals;

namespace {

// Gives the fields distinct, awkward values, so that a column dropped or swapped on the way
// through the database breaks the comparison of whole items.
ClipboardItem everyField() {
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::image;
    item.text = "שלום \U0001F44B";
    item.ocrText = "recognised";
    item.imageFilename = item.id.toString() + ".png";
    item.filePath = "/home/u/Pictures/shot.png";
    item.fileName = "shot.png";
    // Larger than 32 bits can hold, so a size narrowed on the way would not read back equal.
    item.fileSize = 9'000'000'000;
    // The fraction of a second must survive too, as the date is compared exactly.
    item.createdAt = Date::fromSecondsSince1970(1'700'000'000.123456);
    item.sourceBundleID = "org.gnome.Screenshot";
    item.sourceAppName = "Screenshot";
    item.originalPath = "/home/u/Pictures/Screenshots/shot.png";
    item.isFavorite = true;
    item.imagePixelSize = "1920×1080";
    item.folderID = Uuid::generate();
    return item;
}

} // namespace

TEST_F(HistoryDatabaseTest, InsertedItemReadsBackWithEveryFieldExact) {
    const auto item = everyField();
    db->insert(item);
    EXPECT_EQ(db->fetch(item.id), item);
    EXPECT_THAT(db->fetchAll(), ElementsAre(item));
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT id FROM items;"), item.id.toString());
}

TEST_F(HistoryDatabaseTest, AbsentFieldsAreStoredAsNullAndReadBackAbsent) {
    // The empty text is present, not absent: it must come back as an empty string while the unset
    // fields come back unset.
    auto item = textItem("", 5);
    db->insert(item);
    EXPECT_EQ(db->fetch(item.id), item);
    RawSqlite raw(file);
    // In SQL, joining anything to NULL gives NULL. quote() turns each NULL into the word first, so
    // the three columns can be checked in one string.
    EXPECT_EQ(raw.scalar("SELECT quote(file_size) || quote(folder_id) || quote(ocr_text) FROM "
                         "items;"),
              "NULLNULLNULL");
}

TEST_F(HistoryDatabaseTest, InsertReplacesTheRowWithTheSameId) {
    auto item = textItem("first", 1);
    db->insert(item);
    item.text = "second";
    db->insert(item);
    EXPECT_THAT(db->fetchAll(), ElementsAre(item));
}

TEST_F(HistoryDatabaseTest, TextHoldingANulByteIsStoredAndFoundWhole) {
    // The s suffix builds the string with its full length; from a plain literal it would end at
    // the NUL.
    const std::string text = "before\0after"s;
    auto item = textItem(text, 1);
    db->insert(item);
    EXPECT_EQ(db->fetch(item.id)->text, text);
    EXPECT_EQ(db->fetchFullText(item.id), text);
    ASSERT_TRUE(db->fetchText(text).has_value());
    // The part before the NUL is a different text, so a lookup that stopped there would wrongly
    // match.
    EXPECT_EQ(db->fetchText("before"), std::nullopt);

    db->updateText(item.id, "x\0y"s);
    EXPECT_EQ(db->fetchFullText(item.id), "x\0y"s);
}

TEST_F(HistoryDatabaseTest, RowsThatAreNotItemsAreSkipped) {
    const auto good = textItem("good", 1);
    db->insert(good);
    RawSqlite raw(file);
    // A malformed id or an unknown kind drops the row. A malformed folder id, in the third row,
    // costs only the tag.
    raw.exec("INSERT INTO items (id, kind, created_at) VALUES ('not-a-uuid', 'text', 3);");
    raw.exec("INSERT INTO items (id, kind, created_at) VALUES ('" + Uuid::generate().toString() +
             "', 'video', 2);");
    raw.exec("INSERT INTO items (id, kind, created_at, folder_id) VALUES ('" +
             Uuid::generate().toString() + "', 'text', 0, 'bogus');");
    // Newest first: the good item has date 1 and the untagged one date 0. The rows dated 3 and 2
    // would have come ahead of them.
    const auto items = db->fetchAll();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], good);
    EXPECT_EQ(items[1].folderID, std::nullopt);
    EXPECT_EQ(page(10).size(), 2u);
}

TEST_F(HistoryDatabaseTest, LowerCaseIdsInTheFileStillReadBack) {
    const auto id = Uuid::generate();
    RawSqlite raw(file);
    std::string lower = id.toString();
    // toString gives the upper-case form, so the id has to be lowered by hand to plant such a row.
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    raw.exec("INSERT INTO items (id, kind, created_at) VALUES ('" + lower + "', 'file', 1);");
    ASSERT_EQ(db->fetchAll().size(), 1u);
    EXPECT_EQ(db->fetchAll()[0].id, id);
}

TEST_F(HistoryDatabaseTest, LookupsMatchExactlyAndOnlyTheirKind) {
    const auto text = textItem("Hello", 1);
    // A text that spells the same path as a file item. Each lookup must return its own kind,
    // although both rows match by content.
    auto fileAsText = textItem("/tmp/a.txt", 2);
    const auto file = fileItem("/tmp/a.txt", 3);
    db->insertBatch({text, fileAsText, file});

    EXPECT_EQ(db->fetchText("Hello"), text);
    EXPECT_EQ(db->fetchText("hello"), std::nullopt);
    EXPECT_EQ(db->fetchText("Hello "), std::nullopt);
    EXPECT_EQ(db->fetchFile("/tmp/a.txt"), file);
    EXPECT_EQ(db->fetchText("/tmp/a.txt"), fileAsText);
    EXPECT_EQ(db->fetchFile("/tmp/b.txt"), std::nullopt);
    EXPECT_EQ(db->fetch(Uuid::generate()), std::nullopt);
    EXPECT_EQ(db->fetchFullText(file.id), std::nullopt);
    EXPECT_EQ(db->fetchFullText(Uuid::generate()), std::nullopt);
}

// A long text that begins as a stored one (a log copied again once it has grown, or cut) is
// told apart by its size, which the stored row's header gives: none of the stored text's pages
// is read for it. One of the same size is still compared whole, and found when equal.
TEST_F(HistoryDatabaseTest, TextLookupReadsNoStoredTextOfAnotherSize) {
    std::string log;
    while (log.size() < 4'000'000)
        log += "2026-12-14 12:00:00 worker finished a task · задача выполнена\n";
    const auto item = textItem(log, 1);
    ASSERT_TRUE(db->insert(item));
    ASSERT_TRUE(db->insert(textItem("short", 2)));
    db.reset();
    // The counter is set up before the second database opens, because SQLite ties a connection to
    // its VFS at opening.
    ReadCountingVfs counter;
    SQLiteHistoryDatabase counted(file);
    ASSERT_FALSE(counted.open().has_value());
    // Returns the id found, if any, and how many reads this one lookup added to the running
    // counter.
    const auto lookUp = [&](const std::string& text) {
        const auto before = counter.reads();
        const auto found = counted.fetchText(text);
        return std::pair(found ? std::optional(found->id) : std::nullopt, counter.reads() - before);
    };
    // The stored text fills about a thousand pages of 4 KiB.
    for (const std::string& other : {log + "one more line\n", log.substr(0, log.size() - 1)}) {
        // One text is longer than the stored one and the other a byte shorter. Twenty reads leave
        // room for walking the index, far below the thousand or so that the whole text would take.
        const auto [found, reads] = lookUp(other);
        EXPECT_EQ(found, std::nullopt);
        EXPECT_LT(reads, 20) << "pages read";
    }
    std::string changed = log;
    // The last occurrence is changed, close to the end of four million bytes, so neither the size
    // nor the beginning tells the texts apart; only a full comparison does.
    changed[changed.rfind("worker")] = 'W'; // the same size, another text
    EXPECT_EQ(lookUp(changed).first, std::nullopt);
    EXPECT_EQ(lookUp(log).first, item.id);
}

// Texts the lookup's 64-character prefix cannot tell apart: only the whole text may decide.
TEST_F(HistoryDatabaseTest, TextLookupFindsOnlyTheWholeEqualTextAmongSharedPrefixes) {
    const std::string ascii(64, 'a');
    // These are 63 characters in 126 bytes, so a prefix cut by bytes and one cut by characters end
    // in different places.
    const std::string hebrew = [] {
        std::string out;
        for (int i = 0; i < 63; ++i)
            out += "\u05E9"; // two bytes each: an emoji after these is the 64th character
        return out;
    }();
    // Each group shares a long beginning. The first entry equals its whole 64-character prefix and
    // the next two go one character beyond it; the emoji pairs differ only at the 64th character,
    // as 62 letters and two emoji make exactly 64. The short entries differ only at or after a
    // NUL.
    const std::vector<std::string> stored = {
        ascii,
        ascii + "x",
        ascii + "y",
        ascii.substr(0, 63),
        "a",
        "a\0b"s,
        "a\0c"s,
        "\0"s,
        "\0\0"s,
        hebrew + "\U0001F600",
        hebrew + "\U0001F600tail one",
        hebrew + "\U0001F600tail two",
        hebrew + "\U0001F601tail one",
        std::string(62, 'b') + "\U0001F600\U0001F600",
        std::string(62, 'b') + "\U0001F600\U0001F601",
        // Not UTF-8: a lone continuation byte is a character, a lead byte takes every one after.
        std::string(70, '\x80') + "p",
        std::string(70, '\x80') + "q",
        "\xC3" + std::string(100, '\xA9') + "p",
        "\xC3" + std::string(100, '\xA9') + "q",
        "",
    };
    std::vector<ClipboardItem> items;
    for (std::size_t i = 0; i < stored.size(); ++i)
        items.push_back(textItem(stored[i], static_cast<double>(i)));
    ASSERT_TRUE(db->insertBatch(items));
    RawSqlite raw(file);
    raw.exec("INSERT INTO items (id, kind, created_at) VALUES ('" + Uuid::generate().toString() +
             "', 'text', 99);"); // a text item without text matches nothing

    for (const auto& item : items) {
        // The id is compared because a lookup that settled for the prefix would still find
        // something, only the wrong row.
        const auto found = db->fetchText(*item.text);
        ASSERT_TRUE(found.has_value()) << ::testing::PrintToString(*item.text);
        EXPECT_EQ(found->id, item.id) << ::testing::PrintToString(*item.text);
    }
    // Near misses of the stored texts: one character more, fewer or different, or just the shared
    // beginning. Each shares its start with a stored row and must still find nothing.
    const std::vector<std::string> missing = {ascii + "z",
                                              ascii.substr(0, 62),
                                              "a\0"s,
                                              "a\0d"s,
                                              "\0\0\0"s,
                                              hebrew + "\U0001F600tail",
                                              hebrew,
                                              std::string(62, 'b') + "\U0001F600",
                                              std::string(70, '\x80'),
                                              "\xC3" + std::string(100, '\xA9')};
    for (const auto& text : missing)
        EXPECT_EQ(db->fetchText(text), std::nullopt) << ::testing::PrintToString(text);
}

TEST_F(HistoryDatabaseTest, FetchImagesFindsTheSameByteCountOrNoRecordedSize) {
    const auto same = imageItem("a.png", 100, 1);
    // An image without a recorded size cannot be ruled out, so it is returned for any byte count
    // asked.
    const auto unknown = imageItem("b.png", std::nullopt, 2);
    const auto other = imageItem("c.png", 101, 3);
    auto fileOfSameSize = fileItem("/x", 4);
    // The size matches, but the row is a file, not an image.
    fileOfSameSize.fileSize = 100;
    db->insertBatch({same, unknown, other, fileOfSameSize});
    auto found = idsOf(db->fetchImages(100));
    EXPECT_THAT(found, ::testing::UnorderedElementsAre(same.id, unknown.id));
}

TEST_F(HistoryDatabaseTest, UpdatesChangeOnlyTheirColumns) {
    auto item = everyField();
    db->insert(item);

    // Copied again: a new date and source, nothing else of the row.
    ClipboardItem moved = item;
    moved.createdAt = Date{2'000'000'000.5};
    moved.sourceBundleID.reset();
    moved.sourceAppName = "Files";
    // Set only on the copy that is passed in: if moving the row wrote more than date and source,
    // this text would show up in the comparison.
    moved.text = "not written";
    ASSERT_TRUE(db->recordFiles({}, {moved}));
    item.createdAt = moved.createdAt;
    item.sourceBundleID.reset();
    item.sourceAppName = "Files";
    EXPECT_EQ(db->fetch(item.id), item);

    // Each update is mirrored on the local item and the row is compared once at the end, so a
    // column touched by the wrong update shows up there.
    db->toggleFavorite(item.id, false);
    item.isFavorite = false;
    db->updateOCRText(item.id, "новый текст");
    item.ocrText = "новый текст";
    db->clearOriginalPath(item.id);
    item.originalPath.reset();
    db->updateText(item.id, "");
    // Clearing the text by an update stores an empty string, not an absent one.
    item.text = "";
    EXPECT_EQ(db->fetch(item.id), item);

    db->deleteItem(item.id);
    EXPECT_EQ(db->fetch(item.id), std::nullopt);
}

// A copy of files is written whole or not at all: the rows it moves up, those it finds deleted
// meanwhile (inserted anew, unstarred and untagged) and its new rows.
TEST_F(HistoryDatabaseTest, CopyOfFilesIsRecordedInOneTransaction) {
    auto kept = fileItem("/photos/kept.jpg", 1);
    kept.isFavorite = true;
    ASSERT_TRUE(db->insert(kept));
    // Never inserted, so to recordFiles it is a row that was deleted after the caller had read it.
    auto gone = fileItem("/photos/gone.jpg", 2);
    gone.isFavorite = true;
    gone.folderID = Uuid::generate();
    auto fresh = fileItem("/photos/new.jpg", 3);
    // Changed after kept was stored, so the file still holds date 1 for it, which the failed copy
    // must leave in place.
    kept.createdAt = gone.createdAt = Date::fromSecondsSince1970(10);

    // The file takes nothing more: the whole copy fails and the moved row keeps its date.
    db->setPageLimit(std::stoll(RawSqlite(file).scalar("PRAGMA page_count;")));
    // The page limit now equals the current size, and 200 paths of over 200 characters need more
    // than 40 KB, about ten more pages of 4 KB. The write therefore fails partway.
    std::vector<ClipboardItem> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(fileItem("/photos/" + std::string(200, 'x') + std::to_string(i), 4 + i));
    EXPECT_FALSE(db->recordFiles(many, {kept, gone}));
    EXPECT_EQ(db->fetch(kept.id)->createdAt, Date::fromSecondsSince1970(1));
    EXPECT_EQ(db->fetch(gone.id), std::nullopt);
    EXPECT_EQ(db->fetch(many.front().id), std::nullopt);

    // The same connection writes again once there is room, which shows that the failed copy left
    // no transaction open.
    db->setPageLimit(1'000'000);
    ASSERT_TRUE(db->recordFiles({fresh}, {kept, gone}));
    EXPECT_EQ(db->fetch(kept.id), kept);
    // The star and the tag went with the deleted row, so the item returns without them, whereas
    // kept, still stored, holds on to its star.
    auto anew = gone;
    anew.isFavorite = false;
    anew.folderID.reset();
    EXPECT_EQ(db->fetch(gone.id), anew);
    EXPECT_EQ(db->fetch(fresh.id), fresh);
}

TEST_F(HistoryDatabaseTest, InsertBatchStoresEveryItemAndReportsSuccess) {
    std::vector<ClipboardItem> items;
    for (int i = 0; i < 50; ++i)
        items.push_back(textItem("item " + std::to_string(i), i));
    EXPECT_TRUE(db->insertBatch(items));
    // An empty batch counts as success, so callers need not test for it.
    EXPECT_TRUE(db->insertBatch({}));
    std::vector<ClipboardItem> newestFirst(items.rbegin(), items.rend());
    EXPECT_EQ(db->fetchAll(), newestFirst);
}

TEST_F(HistoryDatabaseTest, InsertBatchWithAFailingRowStoresNothingAndReportsFailure) {
    RawSqlite raw(file);
    // Only the middle row is refused, so the first has already been inserted when the batch fails
    // and has to be rolled back.
    raw.exec("CREATE TRIGGER refuse_poison BEFORE INSERT ON items WHEN NEW.text = 'poison' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const auto first = textItem("first", 1), last = textItem("last", 3);

    EXPECT_FALSE(db->insertBatch({first, textItem("poison", 2), last}));
    EXPECT_THAT(db->fetchAll(), IsEmpty());

    // No transaction is left open: the next batch and single writes land.
    EXPECT_TRUE(db->insertBatch({first, last}));
    db->insert(textItem("single", 4));
    // A second connection sees committed rows only. Its three are first, last and single, so
    // neither write was left pending.
    SQLiteHistoryDatabase other(file);
    ASSERT_FALSE(other.open().has_value());
    EXPECT_EQ(other.fetchAll().size(), 3u);
}

TEST_F(HistoryDatabaseTest, OperationsFromManyThreadsNeverInterleave) {
    constexpr int threads = 4, perThread = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Every thread inserts and pages by turns on the one shared database, so reads fall
            // between other threads' writes.
            for (int i = 0; i < perThread; ++i) {
                db->insert(textItem("t" + std::to_string(t) + "-" + std::to_string(i), i));
                // The page limit holds however many rows arrive meanwhile; early on there may be
                // fewer than five.
                EXPECT_LE(page(5).size(), 5u);
            }
        });
    for (auto& worker : workers)
        worker.join();
    // 4 threads of 100 inserts must give 400 rows: a lower count would mean a write was lost.
    EXPECT_EQ(db->count(std::nullopt, std::nullopt, std::nullopt, ItemCategory::all),
              threads * perThread);
}
