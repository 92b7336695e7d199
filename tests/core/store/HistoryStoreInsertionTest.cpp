/*
 * Checks how additions, recopies, stars and the capacity limit act on three things together: the
 * list in memory, the rows in the history file and the count of insert callbacks. A test that
 * needs earlier records seeds them before opening the store, because the opening is what lists
 * them; it then acts through the store and compares the list with the stored rows. The list runs
 * newest first and is a window on the file: it opens with 30 records, grows by pages and stops at
 * 150, so many tests choose a record just inside or outside it.
 */
#include "tests/core/store/HistoryStoreFixture.h"

#include "core/support/Unicode.h"

#include <fstream>

namespace tandle::test {
namespace {

using Insertion = HistoryStoreFixture;

TEST_F(Insertion, SameTextFromSameApplicationWritesNothingAndCallsNoCallback) {
    openStore();
    store->addText("hello", "com.example.editor", "Editor");
    // Taken by value, so it still holds the old state when the list is compared with it after the
    // second copy.
    const ClipboardItem first = store->items.get().front();
    int emissions = 0;
    auto connection = store->items.changed.connect([&](const auto&) { ++emissions; });
    // The first copy is set aside here, so the count below belongs to the second one alone.
    inserts = 0;

    // Without this step a wrongly refreshed createdAt would equal the old one and the comparisons
    // below would not notice it.
    clock.advance(60);
    store->addText("hello", "com.example.editor", "Editor");

    EXPECT_EQ(emissions, 0);
    EXPECT_EQ(inserts, 0);
    ASSERT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->items.get().front(), first);
    EXPECT_EQ(storedRow(first.id), first);
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(Insertion, SameTextFromAnotherApplicationChangesOnlyTheSource) {
    openStore();
    store->addText("hello", "com.example.editor", "Editor");
    const ClipboardItem first = store->items.get().front();
    inserts = 0;

    clock.advance(60);
    store->addText("hello", "com.example.mail", "Mail");

    // Built from the old record with two fields replaced, so the comparison also proves that the
    // id, the text and createdAt stayed as they were.
    ClipboardItem expected = first;
    expected.sourceBundleID = "com.example.mail";
    expected.sourceAppName = "Mail";
    ASSERT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->items.get().front(), expected);
    EXPECT_EQ(storedRow(first.id), expected);
    EXPECT_EQ(inserts, 0);
}

TEST_F(Insertion, TextEqualToFifthRecordMovesItToTheFrontWithTheCurrentTime) {
    seedTexts(10);
    openStore();
    // Index 4 of a newest-first list of "item 9" down to "item 0" is "item 5".
    const ClipboardItem fifth = store->items.get()[4];
    ASSERT_EQ(fifth.text, "item 5");

    clock.advance(5);
    store->addText("item 5", "com.example.mail", "Mail");

    const auto& window = store->items.get();
    ASSERT_EQ(window.size(), 10u);
    EXPECT_EQ(window.front().id, fifth.id);
    EXPECT_EQ(window.front().createdAt, clock.now());
    EXPECT_EQ(window.front().sourceAppName, "Mail");
    // The braces build a vector from a half-open iterator range, positions 1 to 4: the four
    // records that stood ahead of "item 5" each moved down one place.
    EXPECT_EQ(textsOf({window.begin() + 1, window.begin() + 5}),
              (std::vector<std::string>{"item 9", "item 8", "item 7", "item 6"}));
    EXPECT_EQ(storedRow(fifth.id)->createdAt, clock.now());
    // A move to the front counts as one insert although no row is added; a change of source alone
    // counts as none.
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(storedCount(), 10);
}

TEST_F(Insertion, RecopyOfRecordOutsideTheWindowBringsItsStoredRecordToTheFront) {
    auto seeded = seedTexts(200);
    openStore();
    // The opening lists 30 records and four pages of 30 bring the window to 150, "item 199" down
    // to "item 50". "item 20" is then only in the file.
    for (int i = 0; i < 4; ++i)
        store->loadMore("", ItemCategory::all);
    ASSERT_EQ(store->items.get().size(), 150u);

    clock.advance(1);
    store->addText("item 20", std::nullopt, std::nullopt);

    const auto& window = store->items.get();
    ASSERT_EQ(window.size(), 150u);
    EXPECT_EQ(window.front().id, seeded[20].id);
    EXPECT_EQ(window.front().createdAt, clock.now());
    EXPECT_EQ(window.back().text, "item 51"); // the oldest of the window went
    // "item 50" left the window but not the file, so there is still something older to load.
    EXPECT_TRUE(store->hasOlderItems());
    EXPECT_EQ(storedRow(seeded[20].id)->createdAt, clock.now());
    EXPECT_EQ(storedCount(), 200);
    EXPECT_EQ(inserts, 1);
}

// With 40 rows the window holds "item 39" to "item 10". "item 2" comes in from the file, and as 31
// is below the limit of 150, nothing has to leave.
TEST_F(Insertion, RecopyOutsideASmallWindowGrowsItByOne) {
    auto seeded = seedTexts(40);
    openStore();
    ASSERT_EQ(store->items.get().size(), 30u);

    store->addText("item 2", "com.example.mail", std::nullopt);

    ASSERT_EQ(store->items.get().size(), 31u);
    EXPECT_EQ(store->items.get().front().id, seeded[2].id);
    EXPECT_EQ(store->items.get().front().sourceBundleID, "com.example.mail");
    EXPECT_EQ(inserts, 1);
}

// Copy 151 pushes "text 0" out of the window only: the list ends at "text 1", while the file and
// the total count keep all 151.
TEST_F(Insertion, OneHundredFiftyOneTextsKeepTheNewest150AndStoreAll) {
    openStore();
    for (int i = 0; i < 151; ++i) {
        clock.advance(1);
        store->addText("text " + std::to_string(i), std::nullopt, std::nullopt);
    }
    const auto& window = store->items.get();
    ASSERT_EQ(window.size(), 150u);
    EXPECT_EQ(window.front().text, "text 150");
    EXPECT_EQ(window.back().text, "text 1");
    EXPECT_TRUE(store->hasOlderItems());
    EXPECT_EQ(storedCount(), 151);
    EXPECT_EQ(store->totalCount(), 151);
    EXPECT_EQ(inserts, 151);
}

// A long record read from a page carries only its first 500 characters.
class LongText : public HistoryStoreFixture {
protected:
    // Builds text where bytes, code points and visible characters differ, so a cut at the wrong
    // unit would show. Each round of three pieces has 5 + 5 + 6 = 16 graphemes, and 40 rounds give
    // 640, above the 500 that a page carries. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        for (int i = 0; i < 120; ++i)
            longText += i % 3 == 0 ? "שָׁלוֹם " : (i % 3 == 1 ? "👩‍👩‍👧 ok " : "naïve ");
        ASSERT_GT(unicode::graphemeCount(longText), 500u);
        longRecord = textRecord(longText, start);
        // The long record is the older of the two, which puts it at index 1 of the list; the tests
        // below rely on that place.
        seed({longRecord, textRecord("newer", start + 1)});
        openStore();
        const ClipboardItem& cut = store->items.get()[1];
        ASSERT_TRUE(cut.isTextTruncated);
        prefix = cut.text.value();
        ASSERT_LT(prefix.size(), longText.size());
        ASSERT_EQ(longText.compare(0, prefix.size(), prefix), 0);
    }
    std::string longText;
    std::string prefix;
    ClipboardItem longRecord;
};

// The list shows exactly this text for the long record, so a comparison with the listed text alone
// would wrongly match. The record's whole text decides.
TEST_F(LongText, TextEqualToTheCutPrefixIsANewRecord) {
    store->addText(prefix, std::nullopt, std::nullopt);

    const auto& window = store->items.get();
    ASSERT_EQ(window.size(), 3u);
    EXPECT_NE(window.front().id, longRecord.id);
    EXPECT_EQ(window.front().text, prefix);
    EXPECT_EQ(window[2].id, longRecord.id);
    EXPECT_EQ(storedRow(longRecord.id)->createdAt, Date{start});
    EXPECT_EQ(storedCount(), 3);
}

TEST_F(LongText, WholeTextOfACutRecordMovesThatRecordToTheTop) {
    clock.advance(1);
    store->addText(longText, "com.example.mail", "Mail");

    const auto& window = store->items.get();
    ASSERT_EQ(window.size(), 2u);
    EXPECT_EQ(window.front().id, longRecord.id);
    EXPECT_EQ(window.front().createdAt, clock.now());
    // The list held only the cut text, so this proves that the move did not write the cut over the
    // whole text in the file.
    EXPECT_EQ(storedRow(longRecord.id)->text, longText);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(inserts, 1);
}

// A change of the long record still on its way to the file (not written yet when the text is
// copied again): copying its whole text again finds that record, unless the change is an edit
// that gave it another text.
enum class OnItsWay { star, tag, copiedFromAnotherApp, editedAway };

struct OnItsWayCase {
    const char* name;
    OnItsWay change;
    // Whether the second copy must find the long record (true) or make a new one (false).
    bool sameRecord;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failure messages then show the case's name instead of its bytes.
void PrintTo(const OnItsWayCase& c, std::ostream* out) {
    *out << c.name;
}

class LongTextWithAChangeOnItsWay : public LongText,
                                    public ::testing::WithParamInterface<OnItsWayCase> {};

TEST_P(LongTextWithAChangeOnItsWay, CopiedAgainIsThatRecordUnlessEditedAway) {
    // A copy, since the changes below alter the list while this record is still being passed to
    // the store.
    const ClipboardItem cut = store->items.get()[1];
    switch (GetParam().change) {
    case OnItsWay::star:
        store->toggleFavorite(cut);
        break;
    case OnItsWay::tag:
        store->setItemFolder(cut, store->createTag("Работа").id);
        break;
    case OnItsWay::copiedFromAnotherApp:
        clock.advance(1);
        store->addText(longText, "com.example.mail", "Mail");
        break;
    case OnItsWay::editedAway:
        store->updateText(cut, "edited · נערך");
        break;
    }
    // Guards the premise: if the change had already been written, the test would pass through a
    // plain lookup in the file and prove nothing about queued changes.
    ASSERT_GT(store->pendingWriteCount(), 0u);
    clock.advance(1);
    store->addText(longText, "org.gnome.TextEditor", "Text Editor");

    // Two seeded records, plus one when the edit has taken the long text away from its record.
    const std::int64_t records = GetParam().sameRecord ? 2 : 3;
    EXPECT_EQ(store->items.get().front().id == longRecord.id, GetParam().sameRecord);
    EXPECT_EQ(store->items.get().front().sourceAppName, "Text Editor");
    EXPECT_EQ(store->totalCount(), records);
    EXPECT_EQ(storedCount(), records);
    EXPECT_EQ(storedRow(longRecord.id)->text == longText, GetParam().sameRecord);
}

// The last argument names each case after its parameter; GoogleTest accepts only unique names of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, LongTextWithAChangeOnItsWay,
                         ::testing::Values(OnItsWayCase{"star", OnItsWay::star, true},
                                           OnItsWayCase{"tag", OnItsWay::tag, true},
                                           OnItsWayCase{"copiedFromAnotherApp",
                                                        OnItsWay::copiedFromAnotherApp, true},
                                           OnItsWayCase{"editedAway", OnItsWay::editedAway, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Recopying moves the stored record and leaves its tag alone; the tag passed along counts only
// when a new record is made.
TEST_F(Insertion, TagGivenWithAStoredTextIsNotApplied) {
    openStore();
    store->addText("note", std::nullopt, std::nullopt);
    store->addText("other", std::nullopt, std::nullopt);
    const Uuid noteID = store->items.get()[1].id;

    store->addText("note", "com.tandle", "Tandle", Uuid::generate());

    EXPECT_EQ(store->items.get().front().id, noteID);
    EXPECT_FALSE(store->items.get().front().folderID);
    EXPECT_FALSE(storedRow(noteID)->folderID);
}

TEST_F(Insertion, NewTextKeepsItsTagAndIsStoredWhole) {
    openStore();
    const Uuid tag = Uuid::generate();
    // The spaces and the line break at the ends must survive, so text is neither trimmed nor
    // normalized on its way in.
    const std::string text = "  مرحبا\n";
    store->addText(text, "com.tandle", "Tandle", tag);

    const ClipboardItem& record = store->items.get().front();
    EXPECT_EQ(record.text, text);
    EXPECT_EQ(record.folderID, tag);
    EXPECT_EQ(record.createdAt, clock.now());
    EXPECT_FALSE(record.isFavorite);
    EXPECT_EQ(storedRow(record.id), record);
}

TEST_F(Insertion, EmptyTextIsRecorded) {
    openStore();
    store->addText("", std::nullopt, std::nullopt);
    ASSERT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->items.get().front().text, "");
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(Insertion, StarringTwiceRestoresTheRecordInMemoryAndOnDisk) {
    seed({textRecord(std::string(600, 'x'), start)});
    openStore();
    const ClipboardItem before = store->items.get().front();
    ASSERT_TRUE(before.isTextTruncated);

    store->toggleFavorite(before);
    EXPECT_TRUE(store->items.get().front().isFavorite);
    EXPECT_TRUE(storedRow(before.id)->isFavorite);

    // The same unchanged copy is passed both times, yet the second call removes the star: the
    // toggle flips the store's current state, not the flag in its argument.
    store->toggleFavorite(before);
    EXPECT_EQ(store->items.get().front(), before);
    EXPECT_FALSE(storedRow(before.id)->isFavorite);
    EXPECT_EQ(inserts, 0);
}

TEST_F(Insertion, StarringASearchResultBeyondTheWindowReachesDiskAndTheFilteredList) {
    auto seeded = seedTexts(100);
    openStore();
    const auto results = store->search("item 7");
    // The search can also return "item 70" to "item 79", so the exact text is picked out. "item 7"
    // lies outside the window of the newest 30.
    auto found = std::find_if(results.begin(), results.end(),
                              [](const auto& r) { return r.text == "item 7"; });
    ASSERT_NE(found, results.end());
    const ClipboardItem result = *found;
    const auto windowBefore = store->items.get();

    store->toggleFavorite(result);

    EXPECT_TRUE(storedRow(result.id)->isFavorite);
    // Starring a record from beyond the window must not pull it into the list.
    EXPECT_EQ(store->items.get(), windowBefore);
    const auto again = store->search("item 7");
    auto starred =
        std::find_if(again.begin(), again.end(), [&](const auto& r) { return r.id == result.id; });
    ASSERT_NE(starred, again.end());
    EXPECT_TRUE(starred->isFavorite);
    EXPECT_EQ(textsOf(store->filtered("", ItemCategory::favorites)),
              std::vector<std::string>{"item 7"});

    store->toggleFavorite(*starred);
    EXPECT_FALSE(storedRow(result.id)->isFavorite);
    EXPECT_TRUE(store->filtered("", ItemCategory::favorites).empty());
}

TEST_F(Insertion, StarringAnUnknownRecordChangesNothing) {
    seedTexts(3);
    openStore();
    const auto windowBefore = store->items.get();
    // Fills the cache for this filter before the query count is taken, so the same call at the end
    // can be answered without a query.
    store->filtered("item", ItemCategory::all);
    const auto queries = store->pageQueryCount();

    store->toggleFavorite(textRecord("stranger", start));

    EXPECT_EQ(store->items.get(), windowBefore);
    store->filtered("item", ItemCategory::all);
    EXPECT_EQ(store->pageQueryCount(), queries); // the cache was not dropped
}

TEST_F(Insertion, CapEvictsTheOldestUnprotectedRecordAndItsImage) {
    std::filesystem::create_directories(dir / "images");
    auto a = textRecord("A", start);
    a.kind = ItemKind::image;
    a.text.reset();
    a.imageFilename = a.id.toString() + ".png";
    std::ofstream(dir / "images" / *a.imageFilename) << "png";
    auto b = textRecord("B", start + 1);
    auto c = textRecord("C", start + 2);
    c.isFavorite = true;
    auto d = textRecord("D", start + 3);
    seed({a, b, c, d});
    openStore(3);
    // C is starred and does not count, so A, B and D fill the cap of 3 exactly. Adding E makes
    // four unprotected records, and A, the oldest, goes with its image file.
    ASSERT_EQ(store->items.get().size(), 4u); // three unprotected: within the cap

    store->addText("E", std::nullopt, std::nullopt);

    EXPECT_EQ(textsOf(store->items.get()), (std::vector<std::string>{"E", "D", "C", "B"}));
    EXPECT_FALSE(storedRow(a.id));
    EXPECT_FALSE(std::filesystem::exists(dir / "images" / *a.imageFilename));
    EXPECT_EQ(inserts, 1);
}

// A is protected by its star and B by its tag, so the cap of 1 applies to C and D alone: D
// replaces C, and three rows remain.
TEST_F(Insertion, CapNeverEvictsProtectedRecords) {
    auto a = textRecord("A", start);
    a.isFavorite = true;
    auto b = textRecord("B", start + 1);
    b.folderID = Uuid::generate();
    seed({a, b});
    openStore(1);

    store->addText("C", std::nullopt, std::nullopt);
    store->addText("D", std::nullopt, std::nullopt);

    EXPECT_EQ(textsOf(store->items.get()), (std::vector<std::string>{"D", "B", "A"}));
    EXPECT_EQ(storedCount(), 3);
}

TEST_F(Insertion, UnstarringInACappedStoreCanEvictTheUnstarredRecord) {
    auto a = textRecord("A", start);
    a.isFavorite = true;
    seed({a, textRecord("B", start + 1)});
    openStore(1);

    // Without its star A counts again, which makes two unprotected records for a cap of 1. A is
    // older than B, so the record just unstarred is the one evicted.
    store->toggleFavorite(a);

    EXPECT_EQ(textsOf(store->items.get()), std::vector<std::string>{"B"});
    EXPECT_FALSE(storedRow(a.id));
}

TEST_F(Insertion, SetCapacityBelowOneKeepsOneUnprotectedRecord) {
    seedTexts(4);
    openStore(10);
    // Values below one are raised to 1, so of "item 0" to "item 3" only the newest stays.
    store->setCapacity(-5);
    EXPECT_EQ(store->capacity(), 1);
    EXPECT_EQ(textsOf(store->items.get()), std::vector<std::string>{"item 3"});
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(Insertion, DatabaseThatCannotOpenStillFeedsTheWindow) {
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    // A regular file stands where a parent folder is needed, so the store's folder can't be
    // created and the database can't open.
    const auto root = dir / "blocked" / "tandle";
    {
        HistoryStore broken(root, HistoryStore::noLimit, executor, clock);
        broken.load();
        int called = 0;
        broken.onInsert = [&] { ++called; };
        broken.addText("kept in memory", std::nullopt, std::nullopt);
        broken.toggleFavorite(broken.items.get().front());
        EXPECT_EQ(textsOf(broken.items.get()), std::vector<std::string>{"kept in memory"});
        EXPECT_TRUE(broken.items.get().front().isFavorite);
        EXPECT_EQ(called, 1);
        // Counted as listed: what waits in memory for the file counts.
        EXPECT_EQ(broken.totalCount(), 1);
    }
    HistoryStore again(root, HistoryStore::noLimit, executor, clock);
    again.load();
    // The first store is destroyed at the end of its block, and its record lived in memory only,
    // so a second store on the same path starts empty.
    EXPECT_TRUE(again.items.get().empty());
}

// The pages of a large copy go through the log; copying them into the history file takes as
// long again, and inside a commit the main thread waits for it and so does the next copy.
TEST_F(Insertion, LargeCopysLogReachesTheFileInTheBackgroundNotInANextCopysCommit) {
    openStore();
    std::string large;
    while (large.size() < 6'000'000)
        large += "2024-03-01 12:00:00 INFO request handled by worker 7 in 12 ms\n";
    const auto file = dir / "history.sqlite3";
    // The size of the main file alone; SQLite keeps its write-ahead log in a separate file, so
    // growth here shows when pages are copied over.
    const auto before = std::filesystem::file_size(file);
    store->addText(large, "org.gnome.Terminal", "Terminal");
    store->addText("a small copy after it", "org.gnome.TextEditor", "Text Editor");
    // Must come before the drain and before any read by the test: after about 6 MB of text and a
    // second commit, the main file may have grown by less than 1 MB.
    EXPECT_LT(std::filesystem::file_size(file), before + 1'000'000);
    executor.drain();
    EXPECT_GE(std::filesystem::file_size(file), before + large.size());
    // (Read through a connection of the test's own, which copies the log itself on opening.)
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(storedRow(store->items.get()[1].id)->text, large);
}

} // namespace
} // namespace tandle::test
