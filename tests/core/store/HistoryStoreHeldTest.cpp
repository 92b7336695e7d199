// What the store holds in memory while the disk refuses it: how the held images' files are
// written once it takes them again, and how clears reach what is held.
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/WriteLockHolder.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace tandle::test {
namespace {

using ::testing::ContainerEq;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A history whose images folder is a file: every copied image is held with its bytes.
class HeldHistory : public HistoryStoreFixture {
protected:
    void SetUp() override {
        std::ofstream(dir / "images") << "not a folder";
        openStore();
    }
    ClipboardItem hold(const ImageData& data, const std::string& bundleID = "com.example.paint") {
        store->addImageInBackground(data, bundleID, "Paint", std::nullopt, "4×4");
        executor.drain();
        return store->items.get().front();
    }
    void folderBack() {
        std::filesystem::remove(dir / "images");
        std::filesystem::create_directories(dir / "images");
    }
    void fillDisk() { store->setPageLimit(storedPageCount()); }
    void freeDisk() { store->setPageLimit(1'000'000'000); }
    // A text long enough to need new pages of the file, named by what comes before its "|".
    static std::string longText(const std::string& name) {
        return name + "|" + std::string(20'000, 'x');
    }
    std::vector<std::string> shownTexts() {
        std::vector<std::string> texts;
        for (const auto& record : store->items.get()) {
            const std::string text = record.text.value_or("<image>");
            texts.push_back(text.substr(0, text.find('|')));
        }
        return texts;
    }
};

// The writer writes a held image's file, then its row, off the main thread; a star given
// meanwhile is written after the row.
TEST_F(HeldHistory, HeldImagesAreWrittenByTheWriterFileThenRow) {
    const ClipboardItem first = hold(pngBytes(100, 1));
    clock.advance(1);
    const ClipboardItem second = hold(pngBytes(120, 2));
    folderBack();

    // The retry hands them to the writer and returns: nothing is written on this thread.
    EXPECT_FALSE(store->retryPendingWrites());
    EXPECT_THAT(imageFiles(), IsEmpty());
    store->toggleFavorite(second);
    EXPECT_EQ(store->pendingImageCount(), 2u);

    settle();
    EXPECT_EQ(store->pendingImageCount(), 0u);
    EXPECT_EQ(imageFiles().size(), 2u);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_TRUE(storedRow(second.id)->isFavorite);
    EXPECT_FALSE(storedRow(first.id)->isFavorite);
}

TEST_F(HeldHistory, WriteRefusedAgainKeepsTheImagesForTheNextRetry) {
    const ClipboardItem image = hold(pngBytes(100, 1));
    EXPECT_FALSE(store->retryPendingWrites());
    executor.drain();
    EXPECT_EQ(store->pendingImageCount(), 1u);
    EXPECT_TRUE(store->heldImage(image.id));
    EXPECT_EQ(storedCount(), 0);
    folderBack();
    executor.advance(HistoryStore::retryIntervalSeconds);
    EXPECT_EQ(store->pendingImageCount(), 0u);
    EXPECT_EQ(storedCount(), 1);
}

enum class Removal { deleteItem, clearSource, clearUnprotected, clearAll, budget };
// Before the writer writes the image (its file, then its row), or after it did and before the
// main thread has heard of it.
enum class Moment { beforeTheFileIsWritten, beforeTheRowIsWritten };

struct RemovalCase {
    const char* name;
    Removal removal;
    Moment moment;
};

class RemovalDuringTheWrite : public HeldHistory,
                              public ::testing::WithParamInterface<RemovalCase> {
protected:
    void remove(const ClipboardItem& image) {
        switch (GetParam().removal) {
        case Removal::deleteItem:
            store->deleteItem(image);
            break;
        case Removal::clearSource:
            store->clearSource(std::string("com.example.paint"));
            break;
        case Removal::clearUnprotected:
            store->clearUnprotected();
            break;
        case Removal::clearAll:
            store->clearAll();
            break;
        case Removal::budget: {
            // A newer image, refused while the folder is away again, pushes it out.
            std::filesystem::rename(dir / "images", dir / "images.away");
            std::ofstream(dir / "images") << "not a folder";
            store->setPendingImageBudget(150);
            store->addImage(pngBytes(100, 9), std::string("com.example.other"), std::nullopt,
                            std::nullopt, std::nullopt);
            std::filesystem::remove(dir / "images");
            std::filesystem::rename(dir / "images.away", dir / "images");
            break;
        }
        }
    }
};

// A delete or clear made while the file is on its way wins: neither file nor row comes back.
TEST_P(RemovalDuringTheWrite, LeavesNeitherFileNorRow) {
    const ClipboardItem image = hold(pngBytes(100, 1));
    folderBack();
    store->retryPendingWrites();
    if (GetParam().moment == Moment::beforeTheRowIsWritten) {
        executor.runBackground();
        ASSERT_THAT(imageFiles(), ElementsAre(*image.imageFilename));
    }
    remove(image);
    executor.drain();

    EXPECT_FALSE(storedRow(image.id).has_value());
    EXPECT_FALSE(std::filesystem::exists(dir / "images" / *image.imageFilename));
    EXPECT_FALSE(store->heldImage(image.id));
    store.reset();
    openStore();
    for (const auto& record : store->items.get())
        EXPECT_NE(record.id, image.id);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalDuringTheWrite,
    ::testing::Values(
        RemovalCase{"deleteBeforeTheFile", Removal::deleteItem, Moment::beforeTheFileIsWritten},
        RemovalCase{"deleteBeforeTheRow", Removal::deleteItem, Moment::beforeTheRowIsWritten},
        RemovalCase{"clearSourceBeforeTheRow", Removal::clearSource, Moment::beforeTheRowIsWritten},
        RemovalCase{"clearUnprotectedBeforeTheFile", Removal::clearUnprotected,
                    Moment::beforeTheFileIsWritten},
        RemovalCase{"clearUnprotectedBeforeTheRow", Removal::clearUnprotected,
                    Moment::beforeTheRowIsWritten},
        RemovalCase{"clearAllBeforeTheRow", Removal::clearAll, Moment::beforeTheRowIsWritten},
        RemovalCase{"budgetBeforeTheFile", Removal::budget, Moment::beforeTheFileIsWritten}),
    [](const auto& info) { return std::string(info.param.name); });

class EndDuringTheWrite : public HeldHistory, public ::testing::WithParamInterface<bool> {};

// The end of the process saves what is held at once, whatever the worker is doing: closed after
// the worker wrote the files (its landing then finds a closed store), or ended before it began.
TEST_P(EndDuringTheWrite, KeepsEveryImage) {
    const bool closedAfterTheFiles = GetParam();
    const auto png = pngBytes(100, 1);
    const ClipboardItem image = hold(png);
    folderBack();
    store->retryPendingWrites();
    if (closedAfterTheFiles) {
        executor.runBackground();
        store->close();
        executor.drain();
    }
    store.reset();
    executor.drain();

    openStore();
    ASSERT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->items.get().front().id, image.id);
    std::ifstream in(dir / "images" / *image.imageFilename, std::ios::binary);
    EXPECT_EQ(ImageData((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              png);
}

INSTANTIATE_TEST_SUITE_P(Moments, EndDuringTheWrite, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "closedAfterTheFiles" : "endedBeforeTheWrite");
});

enum class Clear { source, unprotected, all };

struct ClearCase {
    const char* name;
    Clear clear;
    std::vector<std::string> kept; // shown, then stored once the disk takes writes again
};

class ClearOfHeldRecords : public HeldHistory, public ::testing::WithParamInterface<ClearCase> {};

// Held images and texts go with a clear: they neither stay in the list nor reach the file at
// the next retry, nor come back at the next start.
TEST_P(ClearOfHeldRecords, TakesThemFromTheListAndTheRetry) {
    hold(pngBytes(100, 1));
    fillDisk();
    clock.advance(1);
    store->addText(longText("paint's note"), std::string("com.example.paint"),
                   std::string("Paint"));
    clock.advance(1);
    store->addText(longText("editor's starred"), std::string("com.example.editor"),
                   std::string("Editor"));
    store->toggleFavorite(store->items.get().front());
    clock.advance(1);
    store->addText(longText("editor's plain"), std::string("com.example.editor"),
                   std::string("Editor"));
    ASSERT_EQ(storedCount(), 0);
    ASSERT_EQ(store->pendingImageCount(), 1u);

    switch (GetParam().clear) {
    case Clear::source:
        EXPECT_EQ(store->countSource(std::string("com.example.paint")), 2);
        store->clearSource(std::string("com.example.paint"));
        break;
    case Clear::unprotected:
        EXPECT_EQ(store->unprotectedCount(), 3);
        EXPECT_EQ(store->clearUnprotected(), 3);
        break;
    case Clear::all:
        store->clearAll();
        break;
    }
    EXPECT_THAT(shownTexts(), ContainerEq(GetParam().kept));
    EXPECT_EQ(store->pendingImageCount(), 0u);

    freeDisk();
    folderBack();
    executor.advance(HistoryStore::retryIntervalSeconds);
    EXPECT_EQ(storedCount(), static_cast<std::int64_t>(GetParam().kept.size()));
    EXPECT_THAT(imageFiles(), IsEmpty());
    store.reset();
    openStore();
    EXPECT_THAT(shownTexts(), ContainerEq(GetParam().kept));
}

using HeldBudget = HistoryStoreFixture;

// Copies that wait behind a refused clear have not been tried themselves: their bytes are held
// all the same, and count against the budget.
TEST_F(HeldBudget, CopiesQueuedBehindARefusedChangeCountAgainstIt) {
    seedTexts(3);
    openStore();
    std::vector<std::string> notices;
    store->setStorageNoticeHandler(
        [&notices](const StorageNotice& notice) { notices.push_back(notice.text()); });
    store->setBusyTimeout(0);
    WriteLockHolder lock(dir / "history.sqlite3");
    ASSERT_TRUE(lock.holds());
    ASSERT_EQ(store->clearUnprotected(), 3);
    settle(); // refused: the clear waits for its retry
    constexpr std::size_t mebibyte = 1024 * 1024;
    store->setPendingImageBudget(32 * mebibyte);
    for (int i = 0; i < 8; ++i) {
        clock.advance(1);
        store->addText(std::to_string(i) + "|" + std::string(8 * mebibyte - 2, 'x'),
                       "com.example.a", "A");
        settle();
    }
    std::vector<std::string> shown;
    for (const auto& record : store->items.get())
        shown.push_back(record.text.value_or("").substr(0, 1));
    EXPECT_EQ(shown, (std::vector<std::string>{"7", "6", "5", "4"}));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), [] {
        StorageNotice dropped;
        dropped.kind = StorageNotice::Kind::copiesDropped;
        dropped.dropped = 1;
        return dropped.text();
    }());

    lock.release();
    store->retryPendingWrites();
    settle();
    EXPECT_EQ(storedCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Clears, ClearOfHeldRecords,
    ::testing::Values(
        ClearCase{"oneApplication", Clear::source, {"editor's plain", "editor's starred"}},
        ClearCase{"exceptStarredAndTagged", Clear::unprotected, {"editor's starred"}},
        ClearCase{"everything", Clear::all, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandle::test
