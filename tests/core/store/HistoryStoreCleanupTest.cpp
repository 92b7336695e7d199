/*
 * Checks the two clean-ups that delete history items, one by age and one by missing file, against
 * both what the store lists and what is left on disk. Rows are seeded before openStore, so the
 * store starts with the newest 30 in its window while older ones are in the file alone. The tests
 * also compare what each clean-up returns, because a holder of its own copies, such as a paste
 * stack, learns from it what to drop.
 */
#include "tests/core/store/HistoryStoreFixture.h"

#include "core/paste/PasteStack.h"

#include <gmock/gmock.h>

#include <fstream>
#include <unordered_set>

namespace tandle::test {
namespace {

using Cleanup = HistoryStoreFixture;

// Keeps the order of the records, which the exact comparisons in the missing-files test rely on.
std::vector<Uuid> idsOf(const std::vector<ClipboardItem>& records) {
    std::vector<Uuid> ids;
    for (const auto& record : records)
        ids.push_back(record.id);
    return ids;
}

TEST_F(Cleanup, AgeLimitOfZeroOrLessDoesNothing) {
    clock.set(Date{start + 10 * 3600});
    seedTexts(3);
    openStore();
    // Taken literally, 0 would put the cut-off at the present and -3600 an hour ahead of it, and
    // the texts seeded hours ago would go.
    for (double age : {0.0, -3600.0}) {
        EXPECT_TRUE(store->pruneOlderThan(age).empty());
        EXPECT_EQ(storedCount(), 3);
    }
}

TEST_F(Cleanup, PruneSparesProtectedItemsOfAnyAgeAndReturnsEveryDeletedId) {
    clock.set(Date{start + 3 * 3600});
    CustomTag tag{Uuid::generate(), "Keep", Date{start}};
    seedTag(tag);
    // 40 texts an hour or more old, then 10 recent ones; oldest first.
    auto old = seedTexts(40, "old ");
    std::vector<ClipboardItem> recent;
    for (int i = 0; i < 10; ++i)
        recent.push_back(textRecord("new " + std::to_string(i), start + 2 * 3600 + 1 + i));
    seed(recent);
    old[0].isFavorite = true;
    old[39].folderID = tag.id;
    // Seeding the same ids again replaces the two rows instead of adding any, as the count of 12
    // at the end confirms.
    seed({old[0], old[39]});
    auto image = seedImage(pngBytes(10, 1), start + 50);
    openStore();
    ASSERT_EQ(store->items.get().size(), 30u);
    // The same search runs before the prune, so that a result remembered from here would show up
    // below as deleted rows.
    store->filtered("old", ItemCategory::all);

    auto removed = store->pruneOlderThan(3600);

    // Every unprotected old row, the 19 old texts the window held and the 19 beyond it alike.
    std::vector<Uuid> expected{image.id};
    // Starts at 1 and stops before 39 to leave out the favourite and the tagged text.
    for (int i = 1; i < 39; ++i)
        expected.push_back(old[static_cast<std::size_t>(i)].id);
    EXPECT_THAT(removed, ::testing::UnorderedElementsAreArray(expected));
    // Ten new texts and old 39. The favourite old 0 lay beyond the window and stays in the file
    // alone, hence one row fewer than stored.
    EXPECT_EQ(store->items.get().size(), 11u);
    EXPECT_EQ(storedCount(), 12); // ten new, the favourite, the tagged one
    EXPECT_TRUE(storedRow(old[0].id).has_value());
    EXPECT_TRUE(storedRow(old[39].id).has_value());
    EXPECT_TRUE(imageFiles().empty());
    EXPECT_EQ(textsOf(store->filtered("old", ItemCategory::all)),
              (std::vector<std::string>{"old 39", "old 0"}));

    EXPECT_TRUE(store->pruneOlderThan(3600).empty());
}

TEST_F(Cleanup, PruneOfRowsOutsideTheWindowReportsThemAndLeavesTheWindow) {
    clock.set(Date{start + 3 * 3600});
    auto old = seedTexts(5, "old ");
    std::vector<ClipboardItem> recent;
    // The cut-off is start + 2 h, exactly the time of "new 0", which is expected to stay: an item
    // must be older than the limit to go.
    for (int i = 0; i < 30; ++i)
        recent.push_back(textRecord("new " + std::to_string(i), start + 2 * 3600 + i));
    seed(recent);
    openStore();

    EXPECT_THAT(store->pruneOlderThan(3600), ::testing::UnorderedElementsAreArray(idsOf(old)));
    EXPECT_EQ(storedCount(), 30);
    EXPECT_EQ(store->items.get().size(), 30u);
}

// A stack picked from search results can hold items far beyond the window; once the clean-up
// deletes them they must neither count nor paste.
TEST_F(Cleanup, PasteStackLosesAgedOutItemsFromBeyondTheWindow) {
    clock.set(Date{start + 3 * 3600});
    auto old = seedTexts(3, "old ");
    std::vector<ClipboardItem> recent;
    // Forty newer texts overfill the window of 30, so the old ones can be reached by search alone.
    for (int i = 0; i < 40; ++i)
        recent.push_back(textRecord("new " + std::to_string(i), start + 2 * 3600 + i));
    seed(recent);
    openStore();
    ASSERT_EQ(store->items.get().size(), 30u);
    std::vector<ClipboardItem> picked = store->filtered("old", ItemCategory::all);
    ASSERT_EQ(picked.size(), 3u);
    picked.push_back(store->items.get().front());
    PasteStack stack;
    stack.start(picked, false);

    const std::vector<Uuid> deleted = store->pruneOlderThan(3600);
    const std::unordered_set<Uuid> gone(deleted.begin(), deleted.end());
    // The predicate tells what to keep. It asks for the deleted ids, since absence from the window
    // would not prove that an item is gone.
    stack.pruneKeeping([&gone](const ClipboardItem& item) { return !gone.contains(item.id); });

    ASSERT_EQ(stack.total(), 1);
    EXPECT_EQ(stack.items().front().text, std::optional<std::string>("new 39"));
    EXPECT_TRUE(stack.isActive());
    for (const auto& item : old)
        EXPECT_FALSE(storedRow(item.id).has_value());
}

TEST_F(Cleanup, MissingFilesRemoveTheirItemsProtectedOrNot) {
    std::filesystem::create_directories(dir / "shots");
    std::ofstream(dir / "shots" / "kept.png") << "x";
    std::ofstream(dir / "kept.txt") << "x";

    auto vanishedShot = seedImage(pngBytes(10, 1), start);
    vanishedShot.originalPath = (dir / "shots" / "deleted.png").string();
    auto keptShot = seedImage(pngBytes(10, 2), start + 1);
    keptShot.originalPath = (dir / "shots" / "kept.png").string();
    // With no originalPath there is no file to miss, so this image stays.
    auto pasted = seedImage(pngBytes(10, 3), start + 2);
    ClipboardItem movedFile;
    movedFile.id = Uuid::generate();
    movedFile.kind = ItemKind::file;
    movedFile.filePath = (dir / "moved away.txt").string();
    movedFile.isFavorite = true;
    movedFile.createdAt = Date{start + 3};
    // The copy is a favourite too and needs its own id, or it would share a row with movedFile.
    ClipboardItem keptFile = movedFile;
    keptFile.id = Uuid::generate();
    keptFile.filePath = (dir / "kept.txt").string();
    keptFile.createdAt = Date{start + 4};
    // Looks like a missing path but is plain text, so it must not be checked as a file.
    auto text = textRecord("/not/a/path/at/all", start + 5);
    seed({vanishedShot, keptShot, movedFile, keptFile, text});
    openStore();

    auto removed = store->pruneMissingFiles();

    // Newest first: the moved file at start + 3 precedes the screenshot at start, and being a
    // favourite does not save it.
    EXPECT_EQ(idsOf(removed), (std::vector<Uuid>{movedFile.id, vanishedShot.id}));
    EXPECT_EQ(idsOf(store->items.get()),
              (std::vector<Uuid>{text.id, keptFile.id, pasted.id, keptShot.id}));
    EXPECT_EQ(storedCount(), 4);
    // The stored picture of the removed screenshot goes along with its row.
    EXPECT_THAT(imageFiles(),
                ::testing::UnorderedElementsAre(*keptShot.imageFilename, *pasted.imageFilename));
    EXPECT_TRUE(store->pruneMissingFiles().empty());
}

} // namespace
} // namespace tandle::test
