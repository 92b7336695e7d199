/*
 * Exercises folders, counts, per-source totals, clearing and pruning on the fixture's history
 * database. Each test fills the database through its public methods, acts on it and reads the rows
 * back; where a malformed row or a refused delete is needed, a raw SQLite connection to the same
 * file plants it. Dates are small numbers, so the expected order can be read off them: items come
 * back newest first, tags oldest first. The last tests share one set of six rows, two of them
 * shielded by a star or a tag.
 */
#include "tests/core/storage/HistoryFixture.h"

#include <gmock/gmock.h>

#include <limits>

using namespace tandle;
using namespace tandle::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// The item is taken by value, so the caller's copy keeps its own source. An absent bundle ID and
// an empty one are different sources to the tests below.
ClipboardItem fromSource(ClipboardItem item, std::optional<std::string> bundleID,
                         std::optional<std::string> name) {
    item.sourceBundleID = std::move(bundleID);
    item.sourceAppName = std::move(name);
    return item;
}

} // namespace

TEST_F(HistoryDatabaseTest, TagsReadBackOldestFirstAndSkipMalformedRows) {
    const CustomTag older{Uuid::generate(), "Ünïcode ✓", Date{10}};
    CustomTag newer{Uuid::generate(), "عمل", Date{20}};
    // The newer tag goes in first, so insertion order cannot produce the expected result; only
    // sorting by date can.
    db->insertFolder(newer);
    db->insertFolder(older);
    RawSqlite raw(file);
    // Date 1 would put this row ahead of both tags if it were returned.
    raw.exec("INSERT INTO folders VALUES ('not-a-uuid', 'x', 1);");
    EXPECT_THAT(db->fetchAllFolders(), ElementsAre(older, newer));

    // A rename leaves the date alone, so the tag keeps its place in the list.
    db->updateFolder(newer.id, "Renamed");
    newer.name = "Renamed";
    EXPECT_THAT(db->fetchAllFolders(), ElementsAre(older, newer));
    newer.name = "Replaced";
    // Inserting a tag whose id is already stored replaces the row: the list still holds two tags,
    // not three.
    db->insertFolder(newer);
    EXPECT_THAT(db->fetchAllFolders(), ElementsAre(older, newer));
}

TEST_F(HistoryDatabaseTest, DeletingATagKeepsItsItemsUntagged) {
    const CustomTag tag{Uuid::generate(), "Work", Date{1}};
    const CustomTag other{Uuid::generate(), "Home", Date{2}};
    db->insertFolder(tag);
    db->insertFolder(other);
    auto a = textItem("a", 1), b = textItem("b", 2), c = textItem("c", 3);
    db->insertBatch({a, b, c});
    db->setItemsFolder({a.id, b.id}, tag.id);
    db->setItemFolder(c.id, other.id);
    EXPECT_EQ(db->fetch(a.id)->folderID, tag.id);
    EXPECT_EQ(db->fetch(b.id)->folderID, tag.id);

    // Only the link is cleared: a and b must still be there to be dereferenced, and c keeps the
    // other tag.
    db->deleteFolder(tag.id);
    EXPECT_THAT(db->fetchAllFolders(), ElementsAre(other));
    EXPECT_EQ(db->fetch(a.id)->folderID, std::nullopt);
    EXPECT_EQ(db->fetch(b.id)->folderID, std::nullopt);
    EXPECT_EQ(db->fetch(c.id)->folderID, other.id);

    // An empty id list must tag nothing. Had it tagged b, the count at the end would be 1, since
    // only c and a are untagged after this.
    db->setItemsFolder({}, other.id);
    db->setItemsFolder({c.id}, std::nullopt);
    db->setItemFolder(a.id, other.id);
    db->setItemFolder(a.id, std::nullopt);
    EXPECT_EQ(db->count(std::nullopt, std::nullopt, std::nullopt, ItemCategory::tags), 0);
}

TEST_F(HistoryDatabaseTest, CountsFollowKindApplicationTagAndCategory) {
    const auto tag = Uuid::generate();
    auto image = imageItem("i.png", 1, 1);
    // No folder row exists for this id; the item is stored with it and counted by it all the same.
    image.folderID = tag;
    image.sourceBundleID = "";
    auto favorite = fromSource(textItem("f", 2), "mail", "Mail");
    favorite.isFavorite = true;
    db->insertBatch({image, favorite, fileItem("/f", 3), textItem("t", 4)});

    auto count = [&](std::optional<ItemKind> kind, std::optional<std::string> app,
                     std::optional<Uuid> t, ItemCategory c) { return db->count(kind, app, t, c); };
    EXPECT_EQ(count(std::nullopt, std::nullopt, std::nullopt, ItemCategory::all), 4);
    EXPECT_EQ(count(ItemKind::text, std::nullopt, std::nullopt, ItemCategory::all), 2);
    EXPECT_EQ(count(ItemKind::text, "mail", std::nullopt, ItemCategory::favorites), 1);
    EXPECT_EQ(count(std::nullopt, "", std::nullopt, ItemCategory::all), 1); // '' is a source
    // With a tag given, the category does not narrow the count: the tagged row is an image, yet
    // asking for files finds it. Without a tag, files counts only the file row.
    EXPECT_EQ(count(std::nullopt, std::nullopt, tag, ItemCategory::files), 1);
    EXPECT_EQ(count(std::nullopt, std::nullopt, std::nullopt, ItemCategory::images), 1);
    EXPECT_EQ(count(std::nullopt, std::nullopt, std::nullopt, ItemCategory::files), 1);
    EXPECT_EQ(count(std::nullopt, std::nullopt, std::nullopt, ItemCategory::tags), 1);
    // Four rows less the tagged image and the favourite leave the file and the plain text.
    EXPECT_EQ(db->unprotectedCount(), 2);
    // Counted up to a cap: the same figures below it, the cap at or above it.
    EXPECT_EQ(db->countUpTo(100, std::nullopt, std::nullopt, ItemCategory::all), 4);
    EXPECT_EQ(db->countUpTo(4, std::nullopt, std::nullopt, ItemCategory::all), 4);
    // Four rows match, but counting stops at the cap, so the answer is 3.
    EXPECT_EQ(db->countUpTo(3, std::nullopt, std::nullopt, ItemCategory::all), 3);
    EXPECT_EQ(db->countUpTo(0, std::nullopt, std::nullopt, ItemCategory::all), 0);
    EXPECT_EQ(db->countUpTo(100, "mail", std::nullopt, ItemCategory::favorites), 1);
    EXPECT_EQ(db->countUpTo(100, std::nullopt, tag, ItemCategory::files), 1);
    EXPECT_EQ(db->countUpTo(100, std::nullopt, std::nullopt, ItemCategory::images), 1);
    EXPECT_EQ(db->countUpTo(1, std::nullopt, std::nullopt, ItemCategory::tags), 1);
}

TEST_F(HistoryDatabaseTest, SourceApplicationsAreCountedListedAndCleared) {
    auto mailImage = fromSource(imageItem("m.png", 1, 1), "mail", "Mail");
    mailImage.isFavorite = true;
    db->insertBatch({mailImage, fromSource(textItem("a", 2), "mail", "Mail 2"),
                     fromSource(textItem("b", 3), "term", std::nullopt),
                     fromSource(textItem("c", 4), "", "Empty"),
                     fromSource(imageItem("n.png", 1, 5), std::nullopt, std::nullopt),
                     fromSource(textItem("d", 6), std::nullopt, "Nameless")});

    // The two mail rows carry different names and give one entry, under the name of the later row.
    // A source without a name is listed under its bundle ID, and rows whose source is empty or
    // absent are not listed.
    EXPECT_THAT(db->sourceCounts(), UnorderedElementsAre(SourceCount{"mail", "Mail 2", 2},
                                                         SourceCount{"term", "term", 1}));
    EXPECT_EQ(db->countSource("mail"), 2);
    // An absent source is counted by itself: n.png and the nameless text. The row with an empty
    // bundle ID is not among them.
    EXPECT_EQ(db->countSource(std::nullopt), 2);
    EXPECT_EQ(db->countSource(""), 1);
    // The argument is spelled out as an optional string because imageFilenames is also called with
    // a Date, which selects images by age instead.
    EXPECT_THAT(db->imageFilenames(std::optional<std::string>("mail")), ElementsAre("m.png"));
    EXPECT_THAT(db->imageFilenames(std::optional<std::string>()), ElementsAre("n.png"));

    db->clearSource(std::optional<std::string>("mail")); // favourites go too
    db->clearSource(std::nullopt);
    EXPECT_EQ(db->countSource("mail"), 0);
    EXPECT_EQ(db->countSource(std::nullopt), 0);
    // Of six rows, two went with mail and two with the absent source; the term row and the
    // empty-source row stay.
    EXPECT_EQ(db->fetchAll().size(), 2u);
}

class ProtectedHistory : public HistoryDatabaseTest {
protected:
    // The member initialisers have run by now, so the items exist. The star and the tag have to be
    // set before the batch is written, as the database gets the rows as they are at that moment.
    ProtectedHistory() {
        favorite.isFavorite = true;
        tagged.folderID = tag.id;
        db->insertFolder(tag);
        db->insertBatch({favorite, tagged, oldImage, oldText, newImage, newText});
    }
    CustomTag tag{Uuid::generate(), "Keep", Date{0}};
    // The two protected rows are the oldest, so a rule that ignored protection would take them
    // first.
    ClipboardItem favorite = imageItem("fav.png", 1, 1);
    ClipboardItem tagged = imageItem("tagged.png", 1, 2);
    ClipboardItem oldImage = imageItem("old.png", 1, 3);
    ClipboardItem oldText = textItem("old", 4);
    ClipboardItem newImage = imageItem("new.png", 1, 10);
    ClipboardItem newText = textItem("new", 11);
};

TEST_F(ProtectedHistory, ClearUnprotectedSparesFavouritesAndTaggedAndNamesTheImages) {
    const auto result = db->clearUnprotected();
    EXPECT_EQ(result.count, 4);
    EXPECT_THAT(result.imageFilenames, UnorderedElementsAre("old.png", "new.png"));
    EXPECT_THAT(idsOf(db->fetchAll()), ElementsAre(tagged.id, favorite.id));
    // Nothing unprotected is left, so a repeated call is harmless and counts zero.
    EXPECT_EQ(db->clearUnprotected().count, 0);
}

TEST_F(ProtectedHistory, ClearUnprotectedThatCannotDeleteReportsNothing) {
    RawSqlite raw(file);
    // The trigger aborts every delete. All six rows then remain, and naming their images as
    // removed would mislead a caller that acts on the list.
    raw.exec("CREATE TRIGGER keep BEFORE DELETE ON items BEGIN SELECT RAISE(ABORT, 'no'); END;");
    const auto result = db->clearUnprotected();
    EXPECT_EQ(result.count, 0);
    EXPECT_THAT(result.imageFilenames, IsEmpty());
    EXPECT_EQ(db->fetchAll().size(), 6u);
}

TEST_F(ProtectedHistory, PruneOlderThanDeletesOnlyOldUnprotectedItems) {
    // Asked before pruning, while the rows still exist. The favourite and tagged images, dated 1
    // and 2, are older than 5 too but are left out.
    EXPECT_THAT(db->imageFilenames(Date{5}), ElementsAre("old.png"));
    EXPECT_THAT(db->pruneOlderThan(Date{5}), UnorderedElementsAre(oldImage.id, oldText.id));
    EXPECT_THAT(idsOf(db->fetchAll()),
                ElementsAre(newText.id, newImage.id, tagged.id, favorite.id));
    EXPECT_THAT(db->pruneOlderThan(Date{5}), IsEmpty());
}

TEST_F(ProtectedHistory, PruneToCapacityKeepsTheNewestUnprotectedItems) {
    // Zero, a negative number and the largest value all mean that nothing is pruned; zero does not
    // mean keeping no items.
    for (std::int64_t nothing :
         {std::int64_t{0}, std::int64_t{-3}, std::numeric_limits<std::int64_t>::max()})
        db->pruneToCapacity(nothing);
    EXPECT_EQ(db->fetchAll().size(), 6u);
    db->pruneToCapacity(std::int64_t{1} << 40);
    EXPECT_EQ(db->fetchAll().size(), 6u);
    // Protected rows do not use up the capacity: the one place goes to the newest unprotected row,
    // dated 11, and those dated 3, 4 and 10 are deleted.
    db->pruneToCapacity(1);
    EXPECT_THAT(idsOf(db->fetchAll()), ElementsAre(newText.id, tagged.id, favorite.id));
}

TEST_F(ProtectedHistory, ClearAllRemovesEveryItemAndKeepsTheTags) {
    // Unlike clearUnprotected, this takes the starred and tagged items as well.
    db->clearAll();
    EXPECT_THAT(db->fetchAll(), IsEmpty());
    EXPECT_THAT(db->fetchAllFolders(), ElementsAre(tag));
}
