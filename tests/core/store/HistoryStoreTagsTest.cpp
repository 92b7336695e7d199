/*
 * Checks how the store creates, renames and deletes tags and how items join and leave them. A test
 * seeds rows first where it needs any, then opens the store, acts, and compares the store's own
 * answers with the stored rows. Changes are queued for a background writer, so several tests count
 * the pending writes or step the executor to look at the time between a call and its write.
 * Resetting the store and opening it again shows what the file alone has kept.
 */
#include "tests/core/store/HistoryStoreFixture.h"

namespace tandle::test {
namespace {

using Tags = HistoryStoreFixture;

// Keeps order and duplicates, so a comparison with the result also checks how the tags are listed.
std::vector<std::string> namesOf(const std::vector<CustomTag>& tags) {
    std::vector<std::string> names;
    for (const auto& tag : tags)
        names.push_back(tag.name);
    return names;
}

struct NameCase {
    // Becomes the suffix of the generated test's name, so it must be unique among the cases and
    // hold only letters, digits and underscores.
    const char* name;
    std::string given;
    std::string expected;
};

// A class apart from Tags, because TEST_P needs the parameter interface and googletest wants one
// fixture class per suite.
class TagNames : public HistoryStoreFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TagNames, CreateTagTrimsTheNameAndNamesABlankOneNewTag) {
    openStore();
    const CustomTag tag = store->createTag(GetParam().given);

    EXPECT_EQ(tag.name, GetParam().expected);
    // Exact equality holds because the test's clock stands still between the creation and this
    // check.
    EXPECT_EQ(tag.createdAt, clock.now());
    EXPECT_EQ(store->folders.get(), std::vector<CustomTag>{tag});
    // The first store must be gone before the second opens: the list compared below then comes
    // from the file and not from memory.
    store.reset();
    openStore();
    EXPECT_EQ(store->folders.get(), std::vector<CustomTag>{tag});
}

// U+2028 is a line separator outside ASCII, so trimming has to know Unicode white space. The space
// inside "🚀 Ideas" stays, as only the ends are trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, TagNames,
                         ::testing::Values(NameCase{"surroundedBySpaces", "  Work \n", "Work"},
                                           NameCase{"onlySpaces", "   ", "New Tag"},
                                           NameCase{"empty", "", "New Tag"},
                                           NameCase{"lineBreaks", "\n\t\u2028", "New Tag"},
                                           NameCase{"rightToLeft", " עבודה ", "עבודה"},
                                           NameCase{"emoji", "🚀 Ideas", "🚀 Ideas"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tags, BlankFolderNameBecomesNewFolderAndEqualNamesAreListedOldestFirst) {
    openStore();
    const auto first = store->createFolder("  ");
    // Gives each tag its own creation time, on which the expected order rests.
    clock.advance(1);
    const auto second = store->createTag("Same");
    clock.advance(1);
    const auto third = store->createTag("Same");

    EXPECT_EQ(first.name, "New Folder");
    EXPECT_EQ(namesOf(store->folders.get()),
              (std::vector<std::string>{"New Folder", "Same", "Same"}));
    // Equal names are not merged: the second "Same" is a tag of its own.
    EXPECT_NE(second.id, third.id);
}

TEST_F(Tags, RenameChangesOnlyTheNameAndIgnoresBlankNamesAndUnknownTags) {
    openStore();
    const auto tag = store->createTag("Work");
    store->addText("tagged", std::nullopt, std::nullopt, tag.id);

    store->renameFolder(tag.id, "   ");
    // A fresh id matches no tag, so this must neither rename "Work" nor add "Other".
    store->renameFolder(Uuid::generate(), "Other");
    EXPECT_EQ(namesOf(store->folders.get()), std::vector<std::string>{"Work"});

    store->renameFolder(tag.id, " Проекты ");
    EXPECT_EQ(namesOf(store->folders.get()), std::vector<std::string>{"Проекты"});
    // Items refer to their tag by id, which is why a rename leaves them tagged.
    EXPECT_EQ(store->items.get().front().folderID, tag.id);
    store.reset();
    openStore();
    EXPECT_EQ(namesOf(store->folders.get()), std::vector<std::string>{"Проекты"});
    EXPECT_EQ(store->items.get().front().folderID, tag.id);
}

TEST_F(Tags, DeletingATagKeepsItsItemsUntaggedAndFavouritesStarred) {
    CustomTag tag{Uuid::generate(), "Work", Date{start}};
    seedTag(tag);
    auto records = seedTexts(6);
    // Starts at 1: record 0 never had a tag and must come through the deletion unchanged.
    for (int i = 1; i < 6; ++i)
        records[i].folderID = tag.id;
    records[1].isFavorite = records[2].isFavorite = true;
    // The rows are stored already by seedTexts; seeding the changed records again replaces them by
    // id, hence six items below and not twelve.
    seed(records);
    openStore();

    store->deleteFolder(tag.id);

    EXPECT_TRUE(store->folders.get().empty());
    ASSERT_EQ(store->items.get().size(), 6u);
    for (const auto& item : store->items.get()) {
        EXPECT_EQ(item.folderID, std::nullopt);
        EXPECT_EQ(storedRow(item.id)->folderID, std::nullopt);
    }
    EXPECT_TRUE(storedRow(records[1].id)->isFavorite);
    EXPECT_TRUE(storedRow(records[2].id)->isFavorite);
    EXPECT_TRUE(store->filtered("", ItemCategory::tags).empty());
}

// Before the writer has written the deletion, every read answers for the tag's items as the
// user left them (untagged): counts, filters, pages beyond the window, and the clear of the
// unprotected items.
TEST_F(Tags, ItemsOfADeletedTagShowUntaggedBeforeTheFileHasIt) {
    CustomTag tag{Uuid::generate(), "Работа · עבודה", Date{start}};
    seedTag(tag);
    auto records = seedTexts(40);
    for (auto& record : records)
        record.folderID = tag.id;
    records[0].isFavorite = true;
    seed(records);
    openStore();

    store->deleteFolder(tag.id);
    // Guards the premise of the reads below: the deletion is one queued write for all 40 items,
    // and the file still has their tags.
    ASSERT_EQ(store->pendingWriteCount(), 1u);

    EXPECT_EQ(store->count(std::nullopt, ItemCategory::tags), 0);
    EXPECT_EQ(store->countUpTo(99, ItemCategory::tags), 0);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::all, tag.id), 0);
    EXPECT_EQ(store->totalCount(), 40);
    // A tag protects its items as a star does. With the tag gone only record 0 is protected, so 40
    // - 1 = 39.
    EXPECT_EQ(store->unprotectedCount(), 39);
    EXPECT_TRUE(store->filtered("", ItemCategory::tags).empty());
    store->loadMore("", ItemCategory::all);
    ASSERT_EQ(store->items.get().size(), 40u);
    for (const auto& item : store->items.get())
        EXPECT_EQ(item.folderID, std::nullopt) << *item.text;

    // Returns how many items went: 39 of 40, which leaves the starred one.
    EXPECT_EQ(store->clearUnprotected(), 39);
    EXPECT_EQ(store->totalCount(), 1);
    EXPECT_EQ(storedCount(), 1);
    EXPECT_TRUE(storedRow(records[0].id)->isFavorite);
    EXPECT_EQ(storedRow(records[0].id)->folderID, std::nullopt);
    EXPECT_EQ(store->pendingWriteCount(), 0u);
}

// An item of the tag with a change of its own on its way: that change lands first, and the item
// still shows untagged until the deletion has landed too.
TEST_F(Tags, ItemOfADeletedTagStaysUntaggedWhenItsOwnChangeLandsFirst) {
    CustomTag tag{Uuid::generate(), "Work", Date{start}};
    seedTag(tag);
    auto records = seedTexts(3);
    records[1].folderID = tag.id;
    seed(records);
    openStore();

    // Starred before the tag is deleted, so that two writes are queued and the star's can land
    // alone.
    store->toggleFavorite(records[1]);
    store->deleteFolder(tag.id);
    ASSERT_EQ(store->pendingWriteCount(), 2u);
    ASSERT_TRUE(executor.runNewestBackground()); // the star is written
    executor.runMain();                          // and lands
    ASSERT_EQ(store->pendingWriteCount(), 1u);

    // Only the deletion is still queued, so these answers must take it into account and not rely
    // on the row that has just landed.
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::tags), 0);
    EXPECT_TRUE(store->filtered("", ItemCategory::tags).empty());
    settle();
    EXPECT_EQ(storedRow(records[1].id)->folderID, std::nullopt);
    EXPECT_TRUE(storedRow(records[1].id)->isFavorite);
}

// A copy made in a tag that the file refuses, then the tag deleted: the deletion waits for the
// copy, so that the copy is never written afterwards with the tag it no longer has.
TEST_F(Tags, CopyInADeletedTagThatWaitedForTheDiskIsStoredUntagged) {
    openStore();
    const CustomTag tag = store->createTag("Notes");
    // Writes the tag first, so that the page count taken next includes it and only the copy is
    // refused.
    settle();
    // With the limit at the pages in use the file cannot grow, and a text of 300,000 bytes needs
    // new pages.
    store->setPageLimit(storedPageCount());
    store->addText(std::string(300'000, 'n'), std::string("org.example.notes"), "Notes", tag.id);
    executor.drain();
    ASSERT_EQ(store->pendingWriteCount(), 1u);
    const Uuid copied = store->items.get().front().id;

    store->deleteFolder(tag.id);
    // The limit still holds, so the copy stays unwritten while the list must already show it
    // untagged.
    executor.drain();
    EXPECT_EQ(store->items.get().front().folderID, std::nullopt);

    store->setPageLimit(1'000'000'000);
    store->retryPendingWrites();
    settle();
    ASSERT_EQ(store->pendingWriteCount(), 0u);
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(storedRow(copied));
    EXPECT_EQ(storedRow(copied)->folderID, std::nullopt);
    EXPECT_TRUE(store->tags().empty());
}

TEST_F(Tags, DeletingATagInACappedStoreLetsItsItemsBeEvicted) {
    CustomTag tag{Uuid::generate(), "Work", Date{start}};
    seedTag(tag);
    auto records = seedTexts(5);
    for (auto& record : records)
        record.folderID = tag.id;
    records[0].isFavorite = records[1].isFavorite = true;
    seed(records);
    openStore(1);
    // All five stay under a cap of one: tagged and starred items do not count towards it.
    ASSERT_EQ(store->items.get().size(), 5u);

    store->deleteFolder(tag.id);

    // Three unprotected now, one allowed: the two oldest of them go; the favourites stay.
    EXPECT_EQ(textsOf(store->items.get()),
              (std::vector<std::string>{"item 4", "item 1", "item 0"}));
    // Two favourites and the one allowed item; the evicted rows leave the file as well as the
    // list.
    EXPECT_EQ(storedCount(), 3);
}

TEST_F(Tags, TaggingReachesRowsBeyondTheWindowAndTheTagFilter) {
    // Older than the forty rows seeded next, so the first page does not reach it.
    auto far = textRecord("far away", start - 100);
    seed({far});
    seedTexts(40);
    openStore();
    const auto tag = store->createTag("Later");
    ASSERT_TRUE(store->filtered("", ItemCategory::all, tag.id).empty());

    store->setItemFolder(far, tag.id);
    EXPECT_EQ(storedRow(far.id)->folderID, tag.id);
    EXPECT_EQ(textsOf(store->filtered("", ItemCategory::all, tag.id)),
              std::vector<std::string>{"far away"});

    // The test's own record never received the tag, so the removal has to go by the item's id and
    // not by the tag in the record passed.
    store->setItemTag(far, std::nullopt);
    EXPECT_EQ(storedRow(far.id)->folderID, std::nullopt);
    EXPECT_TRUE(store->filtered("", ItemCategory::all, tag.id).empty());
}

TEST_F(Tags, TaggingManyItemsTagsEachOnceInWindowAndDatabase) {
    seedTexts(5);
    openStore();
    const auto tag = store->createTag("Batch");
    // A copy, so the records stay valid while the calls below change the list.
    const auto window = store->items.get();
    int changes = 0;
    auto connection = store->items.changed.connect([&](const auto&) { ++changes; });

    // The first item is given twice and must still be tagged and counted once: the count below is
    // 2, not 3.
    store->setItemsFolder({window[0], window[2], window[0]}, tag.id);

    EXPECT_EQ(changes, 1); // once, when both are tagged
    EXPECT_EQ(store->items.get()[0].folderID, tag.id);
    EXPECT_EQ(store->items.get()[1].folderID, std::nullopt);
    EXPECT_EQ(store->items.get()[2].folderID, tag.id);
    EXPECT_EQ(storedRow(window[2].id)->folderID, tag.id);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::all, tag.id), 2);

    store->setItemsTag({window[0]}, std::nullopt);
    // Untagging one of the two leaves the other, window[2], in the tag.
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::all, tag.id), 1);
}

} // namespace
} // namespace tandle::test
