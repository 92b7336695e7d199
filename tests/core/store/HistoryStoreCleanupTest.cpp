#include "tests/core/store/HistoryStoreFixture.h"

#include <gmock/gmock.h>

#include <fstream>

namespace tandle::test {
namespace {

using Cleanup = HistoryStoreFixture;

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
    for (double age : {0.0, -3600.0}) {
        EXPECT_TRUE(store->pruneOlderThan(age).empty());
        EXPECT_EQ(storedCount(), 3);
    }
}

TEST_F(Cleanup, PruneSparesProtectedItemsOfAnyAgeAndReturnsOnlyWindowItems) {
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
    seed({old[0], old[39]});
    auto image = seedImage(pngBytes(10, 1), start + 50);
    openStore();
    ASSERT_EQ(store->items.get().size(), 30u);
    const std::vector<ClipboardItem> windowBefore = store->items.get();
    store->filtered("old", ItemCategory::all);

    auto removed = store->pruneOlderThan(3600);

    // The window held the ten new, the image, and the 19 newest old texts (one of them tagged).
    std::vector<ClipboardItem> expected;
    for (const auto& item : windowBefore) {
        if (item.text && item.text->rfind("old ", 0) == 0 && item.id != old[39].id)
            expected.push_back(item);
        else if (item.id == image.id)
            expected.push_back(item);
    }
    EXPECT_EQ(idsOf(removed), idsOf(expected));
    EXPECT_EQ(removed.size(), 19u);
    EXPECT_EQ(store->items.get().size(), 11u);
    EXPECT_EQ(storedCount(), 12); // ten new, the favourite, the tagged one
    EXPECT_TRUE(storedRow(old[0].id).has_value());
    EXPECT_TRUE(storedRow(old[39].id).has_value());
    EXPECT_TRUE(imageFiles().empty());
    EXPECT_EQ(textsOf(store->filtered("old", ItemCategory::all)),
              (std::vector<std::string>{"old 39", "old 0"}));

    EXPECT_TRUE(store->pruneOlderThan(3600).empty());
}

TEST_F(Cleanup, PruneOfRowsOutsideTheWindowReturnsNothing) {
    clock.set(Date{start + 3 * 3600});
    seedTexts(5, "old ");
    std::vector<ClipboardItem> recent;
    for (int i = 0; i < 30; ++i)
        recent.push_back(textRecord("new " + std::to_string(i), start + 2 * 3600 + i));
    seed(recent);
    openStore();

    EXPECT_TRUE(store->pruneOlderThan(3600).empty());
    EXPECT_EQ(storedCount(), 30);
    EXPECT_EQ(store->items.get().size(), 30u);
}

TEST_F(Cleanup, MissingFilesRemoveTheirItemsProtectedOrNot) {
    std::filesystem::create_directories(dir / "shots");
    std::ofstream(dir / "shots" / "kept.png") << "x";
    std::ofstream(dir / "kept.txt") << "x";

    auto vanishedShot = seedImage(pngBytes(10, 1), start);
    vanishedShot.originalPath = (dir / "shots" / "deleted.png").string();
    auto keptShot = seedImage(pngBytes(10, 2), start + 1);
    keptShot.originalPath = (dir / "shots" / "kept.png").string();
    auto pasted = seedImage(pngBytes(10, 3), start + 2);
    ClipboardItem movedFile;
    movedFile.id = Uuid::generate();
    movedFile.kind = ItemKind::file;
    movedFile.filePath = (dir / "moved away.txt").string();
    movedFile.isFavorite = true;
    movedFile.createdAt = Date{start + 3};
    ClipboardItem keptFile = movedFile;
    keptFile.id = Uuid::generate();
    keptFile.filePath = (dir / "kept.txt").string();
    keptFile.createdAt = Date{start + 4};
    auto text = textRecord("/not/a/path/at/all", start + 5);
    seed({vanishedShot, keptShot, movedFile, keptFile, text});
    openStore();

    auto removed = store->pruneMissingFiles();

    EXPECT_EQ(idsOf(removed), (std::vector<Uuid>{movedFile.id, vanishedShot.id}));
    EXPECT_EQ(idsOf(store->items.get()),
              (std::vector<Uuid>{text.id, keptFile.id, pasted.id, keptShot.id}));
    EXPECT_EQ(storedCount(), 4);
    EXPECT_THAT(imageFiles(),
                ::testing::UnorderedElementsAre(*keptShot.imageFilename, *pasted.imageFilename));
    EXPECT_TRUE(store->pruneMissingFiles().empty());
}

} // namespace
} // namespace tandle::test
