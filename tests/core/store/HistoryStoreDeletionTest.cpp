/*
 * Changes a history store by deleting, editing and clearing records, and checks that its in-memory
 * window and its file agree afterwards. Tests seed rows and image files first and open the store
 * over them, so records older than the first page exist in the file but not in the window. They
 * then make a change and compare the listed items with the stored row, the row count or the files
 * in the image folder. Small fixtures derived from the shared one prepare over-long text and
 * records with different sources.
 */
#include "tests/core/store/HistoryStoreFixture.h"

#include <algorithm>
#include <fstream>

namespace tandle::test {
namespace {

using Deletion = HistoryStoreFixture;

TEST_F(Deletion, DeletingAFavouriteImageRemovesItsRowAndFileButNotTheScreenshot) {
    std::ofstream(dir / "Screenshot.png") << "screenshot";
    auto image = seedImage(pngBytes(40, 1), start);
    image.isFavorite = true;
    image.originalPath = (dir / "Screenshot.png").string();
    // Seeding the same id again stores the changed fields over the row that seedImage made.
    seed({image});
    seedTexts(2);
    openStore();

    store->deleteItem(image);

    EXPECT_EQ(textsOf(store->items.get()), (std::vector<std::string>{"item 1", "item 0"}));
    EXPECT_EQ(storedRow(image.id), std::nullopt);
    EXPECT_TRUE(imageFiles().empty());
    // The original path names a file outside the image folder, which is the user's own: deleting
    // the record must leave it. Being a favourite does not stop an explicit deletion.
    EXPECT_TRUE(std::filesystem::exists(dir / "Screenshot.png"));
}

TEST_F(Deletion, DeletingARecordBeyondTheWindowDeletesItsRow) {
    // One second before start makes this older than the 30 texts, so the newest-first page has no
    // room for it.
    auto far = textRecord("far", start - 1);
    seed({far});
    seedTexts(30);
    openStore();

    store->deleteItem(far);

    EXPECT_EQ(storedRow(far.id), std::nullopt);
    // A deletion outside the window must not take a listed record with it.
    EXPECT_EQ(store->items.get().size(), 30u);
}

// A view passes the window's own record: the one it names goes, not the one the removal moves
// into its place.
// What a clear waiting for the writer takes is gone for a look-up by id too, beyond the window;
// what it spares stays.
TEST_F(Deletion, RecordsAQueuedClearTakesAreGoneByIdBeforeItIsWritten) {
    const auto seeded = seedTexts(40);
    ClipboardItem app = textRecord("from the editor", start + 50);
    app.sourceBundleID = "org.example.Editor";
    seed({app});
    openStore();
    const auto beyond = seeded.front(); // the oldest: not in the window's page
    // If the page held this record, the look-ups below could be answered from the window and would
    // prove nothing about the file.
    ASSERT_FALSE(std::any_of(store->items.get().begin(), store->items.get().end(),
                             [&](const ClipboardItem& i) { return i.id == beyond.id; }));
    store->clearSource("org.example.Editor");
    EXPECT_FALSE(store->item(app.id).has_value());
    EXPECT_TRUE(store->item(beyond.id).has_value());
    store->clearUnprotected();
    EXPECT_EQ(store->pendingWriteCount(), 2u); // neither clear is written yet
    EXPECT_FALSE(store->item(beyond.id).has_value());
    EXPECT_FALSE(store->item(seeded.back().id).has_value());
    // Nor can a star bring one back.
    store->toggleFavorite(beyond);
    settle();
    // 41 rows were seeded. The star set after the clear was queued must not write its record back.
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(Deletion, DeletingTheWindowsOwnRecordDeletesThatRecord) {
    const auto seeded = seedTexts(3);
    openStore();

    store->deleteItem(store->items.get().front());

    EXPECT_EQ(textsOf(store->items.get()), (std::vector<std::string>{"item 1", "item 0"}));
    EXPECT_EQ(storedRow(seeded[2].id), std::nullopt);
    // With "item 2" removed, "item 1" moves to the front. Reading the id through the passed
    // reference after that would delete this row instead.
    EXPECT_TRUE(storedRow(seeded[1].id).has_value());
}

// One edit that must be ignored; the name becomes the suffix of the test's name.
struct EditCase {
    const char* name;
    std::string newText;
};

class IgnoredEdit : public HistoryStoreFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(IgnoredEdit, ChangesNothing) {
    auto record = textRecord("שלום עולם", start);
    seed({record});
    openStore();
    int changes = 0;
    auto connection = store->items.changed.connect([&](const auto&) { ++changes; });

    store->updateText(record, GetParam().newText);

    // Even a publish with identical contents would count here, so an ignored edit must return
    // before it touches the list.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(storedRow(record.id)->text, "שלום עולם");
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredEdit,
                         ::testing::Values(EditCase{"blank", " \n\t "}, EditCase{"empty", ""},
                                           EditCase{"sameText", "שלום עולם"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An image has no text of its own, and an edit must not give it one.
TEST_F(Deletion, EditingAnImageChangesNothing) {
    const auto image = seedImage(pngBytes(10, 1), start);
    openStore();
    store->updateText(image, "text");
    EXPECT_EQ(storedRow(image.id)->text, std::nullopt);
    EXPECT_EQ(store->items.get().front().text, std::nullopt);
}

TEST_F(Deletion, EditKeepsPlaceTimeTagFavouriteAndOCRText) {
    CustomTag tag{Uuid::generate(), "Work", Date{start}};
    seedTag(tag);
    auto records = seedTexts(3);
    records[1].folderID = tag.id;
    records[1].isFavorite = true;
    records[1].ocrText = "seen";
    seed({records[1]});
    openStore();
    // Reset after opening, so that an edit announced as a new copy would show up below.
    inserts = 0;

    // The outer spaces are part of the text and are stored as given; an edit is refused only when
    // nothing but blanks is left.
    store->updateText(records[1], "  edited 🚀 ");

    ClipboardItem expected = records[1];
    expected.text = "  edited 🚀 ";
    EXPECT_EQ(storedRow(records[1].id), expected);
    expected.ocrText.reset(); // a page carries no OCR text
    // Newest first, the middle one of three records is at index 1. An edit that renewed its time
    // would move it to index 0.
    EXPECT_EQ(store->items.get()[1], expected);
    EXPECT_EQ(inserts, 0);
}

// Opens the store on one text too long for the window, keeping both the whole record and the cut
// copy that a view would pass back.
class LongEdit : public HistoryStoreFixture {
protected:
    void SetUp() override {
        // 600 characters alternate between one and two bytes, 900 bytes in all. The first 500
        // characters take 750 bytes, so cutting by bytes would give a different prefix.
        for (int i = 0; i < 600; ++i)
            longText += i % 2 ? "ж" : "a";
        longRecord = textRecord(longText, start);
        seed({longRecord});
        openStore();
        cut = store->items.get().front();
        // A failure here keeps the test body from running: without a cut copy, neither test would
        // exercise anything.
        ASSERT_TRUE(cut.isTextTruncated);
    }
    std::string longText;
    ClipboardItem longRecord;
    ClipboardItem cut;
};

// The window copy holds only the first 500 characters; an edit down to exactly those
// characters is still an edit of the whole text.
TEST_F(LongEdit, EditEqualToTheCutPrefixIsStored) {
    const std::string prefix = *cut.text;
    // The new text equals the text of the record passed in, so comparing those two would wrongly
    // ignore the edit. The stored text is 100 characters longer and must be replaced.
    store->updateText(cut, prefix);

    EXPECT_EQ(store->items.get().front().text, prefix);
    EXPECT_FALSE(store->items.get().front().isTextTruncated);
    EXPECT_EQ(storedRow(longRecord.id)->text, prefix);
}

TEST_F(LongEdit, NewWholeTextReplacesTheCutCopy) {
    const std::string edited = longText + " and more";
    store->updateText(cut, edited);

    // At 609 characters the edited text is still over the 500 limit, yet the window holds it whole
    // after the edit, with the cut flag cleared.
    EXPECT_EQ(store->items.get().front().text, edited);
    EXPECT_FALSE(store->items.get().front().isTextTruncated);
    EXPECT_EQ(storedRow(longRecord.id)->text, edited);
}

TEST_F(Deletion, EditAndClearingThePathReachRecordsBeyondTheWindow) {
    auto far = textRecord("far", start - 1);
    far.originalPath = "/somewhere";
    seed({far});
    seedTexts(30);
    openStore();

    store->updateText(far, "edited far");
    // The record passed here still carries the old text "far". Clearing the path must change that
    // field alone, or it would undo the edit just made.
    store->clearOriginalPath(far);

    EXPECT_EQ(storedRow(far.id)->text, "edited far");
    EXPECT_EQ(storedRow(far.id)->originalPath, std::nullopt);
    // Search has to follow the edit as well, though the record was never in the window.
    ASSERT_EQ(textsOf(store->search("edited far")), std::vector<std::string>{"edited far"});
}

TEST_F(Deletion, ClearingTheOriginalPathChangesWindowAndRow) {
    auto image = seedImage(pngBytes(10, 1), start);
    image.originalPath = "/shots/a.png";
    seed({image});
    openStore();

    store->clearOriginalPath(image);

    EXPECT_EQ(store->items.get().front().originalPath, std::nullopt);
    EXPECT_EQ(storedRow(image.id)->originalPath, std::nullopt);
    // Forgetting where the image came from does not remove the stored image.
    EXPECT_EQ(imageFiles().size(), 1u);
}

// Four records that tell a missing source from an empty one: a favourite image and a tagged text
// without a source, a text whose source is the empty string, and an image from a named
// application.
class Sources : public HistoryStoreFixture {
protected:
    void SetUp() override {
        CustomTag tag{Uuid::generate(), "Work", Date{start}};
        seedTag(tag);
        noSource = seedImage(pngBytes(10, 1), start);
        noSource.isFavorite = true;
        auto tagged = textRecord("no source, tagged", start + 1);
        tagged.folderID = tag.id;
        auto empty = textRecord("empty source", start + 2);
        empty.sourceBundleID = "";
        mail = seedImage(pngBytes(10, 2), start + 3);
        mail.sourceBundleID = "com.example.mail";
        seed({noSource, tagged, empty, mail});
        openStore();
    }
    ClipboardItem noSource;
    ClipboardItem mail;
};

TEST_F(Sources, WithoutABundleIDRemovesItemsWithoutASourceProtectedOnesIncluded) {
    // No bundle id means "items without a source", not "every item". Favourites and tags give no
    // protection here; they do so in clearUnprotected. The empty-source text and the mail image
    // remain.
    store->clearSource(std::nullopt);

    EXPECT_EQ(store->items.get().size(), 2u);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(storedRow(noSource.id), std::nullopt);
    EXPECT_EQ(imageFiles(), std::vector<std::string>{*mail.imageFilename});
}

TEST_F(Sources, EmptyBundleIDRemovesOnlyItemsWithAnEmptySource) {
    store->clearSource("");
    EXPECT_EQ(textsOf(store->items.get()),
              (std::vector<std::string>{"<none>", "no source, tagged", "<none>"}));
    EXPECT_EQ(storedCount(), 3);
}

TEST_F(Sources, ABundleIDRemovesThatApplicationsItemsAndFiles) {
    store->clearSource("com.example.mail");
    EXPECT_EQ(storedRow(mail.id), std::nullopt);
    EXPECT_EQ(imageFiles(), std::vector<std::string>{*noSource.imageFilename});
    EXPECT_EQ(store->items.get().size(), 3u);
}

TEST_F(Sources, ClearAllEmptiesEverythingButTheTags) {
    store->clearAll();

    EXPECT_TRUE(store->items.get().empty());
    EXPECT_FALSE(store->hasOlderItems());
    EXPECT_EQ(storedCount(), 0);
    // The folder itself stays, emptied of its files.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "images"));
    EXPECT_TRUE(imageFiles().empty());
    EXPECT_EQ(store->folders.get().size(), 1u);
    // Closed and opened again so that the tag is read from the file and not from what the first
    // store held in memory.
    store.reset();
    openStore();
    EXPECT_EQ(store->folders.get().size(), 1u);
}

TEST_F(Deletion, ClearingUnprotectedHistorySparesFavouritesAndTaggedItems) {
    CustomTag tag{Uuid::generate(), "Keep", Date{start}};
    seedTag(tag);
    auto records = seedTexts(40);
    records[3].isFavorite = records[30].isFavorite = true;
    records[12].folderID = tag.id;
    seed({records[3], records[30], records[12]});
    // Older than the texts, so it lies beyond the first page; its row and file must go all the
    // same.
    const auto image = seedImage(pngBytes(10, 1), start - 5);
    openStore();
    // 40 texts and one image make 41 records, less two favourites and one tagged.
    ASSERT_EQ(store->unprotectedCount(), 38);

    EXPECT_EQ(store->clearUnprotected(), 38);

    // "item 3" is the 37th newest text and was outside the window before the clear, so the list
    // has to be filled again from the rows that remain.
    EXPECT_EQ(textsOf(store->items.get()),
              (std::vector<std::string>{"item 30", "item 12", "item 3"}));
    EXPECT_FALSE(store->hasOlderItems());
    EXPECT_EQ(storedRow(image.id), std::nullopt);
    EXPECT_TRUE(imageFiles().empty());
    EXPECT_EQ(store->unprotectedCount(), 0);
    // With nothing left to take, a second clear reports zero and leaves the protected records
    // listed.
    EXPECT_EQ(store->clearUnprotected(), 0);
    EXPECT_EQ(store->items.get().size(), 3u);
}

} // namespace
} // namespace tandle::test
