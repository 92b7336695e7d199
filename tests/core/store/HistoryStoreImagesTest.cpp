/*
 * Checks how the store records images: when copied bytes count as an image it already has, how a
 * background import moves between threads, what happens while image files can't be written, and
 * where recognised text ends up. The fixture's executor runs queued work only when a test asks, so
 * a test can stop an import between two steps and look at the list, the files and the rows
 * separately. An import looks up candidates on the main thread, compares bytes in the background,
 * returns to the main thread to decide, writes the file in the background and lands the record on
 * the main thread. While the folder refuses files, records are listed from memory and a later
 * retry saves them.
 */
#include "tests/core/store/HistoryStoreFixture.h"

#include "core/support/Log.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace tandle::test {
namespace {

// Selects the recorder that `ImageIdentity::add` calls, so one test body states the same rule for
// both.
enum class Mode { atOnce, inBackground };

// Every rule of image identity holds for both recorders: the one on the main thread and the
// background import, which the executor runs to its end here.
class ImageIdentity : public HistoryStoreFixture, public ::testing::WithParamInterface<Mode> {
protected:
    // The default arguments describe one ordinary copy, so a test names only what differs. In
    // background mode the result is a constant true, because the import hands back a task and no
    // verdict; the check that the task finished takes its place.
    bool add(const ImageData& data, std::optional<std::string> bundleID = "com.example.paint",
             std::optional<std::string> appName = "Paint",
             std::optional<std::string> originalPath = std::nullopt,
             std::optional<std::string> pixelSize = "4×4") {
        if (GetParam() == Mode::atOnce)
            return store->addImage(data, bundleID, appName, originalPath, pixelSize);
        auto task = store->addImageInBackground(data, bundleID, appName, originalPath, pixelSize);
        // Without this the import would still be queued when the test reads the list, as nothing
        // runs on its own here.
        executor.drain();
        EXPECT_TRUE(task->isFinished());
        return true;
    }
};

TEST_P(ImageIdentity, IdenticalBytesRecordedTwiceMakeOneRecordAndOneFile) {
    openStore();
    const auto png = pngBytes(2000, 1);
    ASSERT_TRUE(add(png));
    const ClipboardItem first = store->items.get().front();
    // Time has to move between the two copies: the comparison of whole records below would
    // otherwise pass even if the second copy stamped a new time on the first.
    clock.advance(30);
    ASSERT_TRUE(add(png));

    ASSERT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->items.get().front(), first);
    // Still 1 after two copies: an image copied again while it is already first adds nothing to
    // this count. One that has to move up from lower down does add to it, as later tests show.
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(storedCount(), 1);
    // The file is named after the record's id, not its content, so a second file here would mean
    // that a second record had been made.
    EXPECT_EQ(imageFiles(), std::vector<std::string>{first.id.toString() + ".png"});
    EXPECT_EQ(first.imageFilename, first.id.toString() + ".png");
    EXPECT_EQ(first.fileSize, 2000);
    EXPECT_EQ(first.imagePixelSize, "4×4");
    EXPECT_EQ(first.createdAt, Date{start + 100'000});

    // From another application only the source changes; the record stays first with its time.
    ASSERT_TRUE(add(png, "com.example.mail", "Mail"));
    ASSERT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->items.get().front().sourceAppName, "Mail");
    EXPECT_EQ(storedRow(first.id)->sourceBundleID, "com.example.mail");
    EXPECT_EQ(store->items.get().front().createdAt, first.createdAt);
    EXPECT_EQ(inserts, 1);
}

// Equal byte counts only make two images candidates for being the same. Both are 2000 bytes and
// differ by seed, so only the comparison of their bytes can keep them apart.
TEST_P(ImageIdentity, DifferentImagesOfTheSameSizeMakeTwoRecords) {
    openStore();
    ASSERT_TRUE(add(pngBytes(2000, 1)));
    ASSERT_TRUE(add(pngBytes(2000, 2)));

    EXPECT_EQ(store->items.get().size(), 2u);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(imageFiles().size(), 2u);
}

TEST_P(ImageIdentity, StoredImageWhoseFileIsGoneNeverMatches) {
    const auto png = pngBytes(500, 3);
    const auto old = seedImage(png, start);
    // The row stays and still carries its byte count, but there are no bytes left to compare with.
    // The new copy therefore gets its own record and file, and the old row is left in place below
    // it.
    std::filesystem::remove(dir / "images" / *old.imageFilename);
    openStore();

    ASSERT_TRUE(add(png));

    const auto& window = store->items.get();
    ASSERT_EQ(window.size(), 2u);
    EXPECT_NE(window.front().id, old.id);
    EXPECT_EQ(window[1].id, old.id);
    EXPECT_EQ(imageFiles(), std::vector<std::string>{*window.front().imageFilename});
}

// A match further down the history is moved, not copied: the old id returns to the top with the
// present time. The stored count stays at 4, the three texts and the one image, while `inserts`
// goes to 1 for the move.
TEST_P(ImageIdentity, EarlierImageOfTheSameBytesMovesToTheTop) {
    const auto png = pngBytes(700, 4);
    const auto old = seedImage(png, start);
    seedTexts(3);
    openStore();

    ASSERT_TRUE(add(png));

    EXPECT_EQ(store->items.get().front().id, old.id);
    EXPECT_EQ(store->items.get().front().createdAt, clock.now());
    EXPECT_EQ(storedRow(old.id)->createdAt, clock.now());
    EXPECT_EQ(storedCount(), 4);
    EXPECT_EQ(inserts, 1);
}

// Describes the stored image by size and seed. The image added against it is always 900 bytes with
// seed 5, so 901 bytes fails on size alone, while 900 bytes with seed 6 passes on size and fails
// on content.
struct SizeLessCase {
    const char* name;
    std::size_t storedBytes;
    std::uint8_t storedSeed;
    bool matches;
};

class SizeLessCandidate : public HistoryStoreFixture,
                          public ::testing::WithParamInterface<SizeLessCase> {};

// A row without a byte count is a candidate for every size: its file decides.
TEST_P(SizeLessCandidate, FileSizeThenBytesDecide) {
    const auto& c = GetParam();
    const auto legacy = seedImage(pngBytes(c.storedBytes, c.storedSeed), start, false);
    openStore();

    ASSERT_TRUE(
        store->addImage(pngBytes(900, 5), std::nullopt, std::nullopt, std::nullopt, std::nullopt));

    // A match brings the stored record to the front and leaves one row; otherwise the new image is
    // in front under another id and there are two.
    EXPECT_EQ(store->items.get().front().id == legacy.id, c.matches);
    EXPECT_EQ(storedCount(), c.matches ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeLessCandidate,
                         ::testing::Values(SizeLessCase{"identicalBytes", 900, 5, true},
                                           SizeLessCase{"otherSize", 901, 5, false},
                                           SizeLessCase{"sameSizeOtherBytes", 900, 6, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ImageIdentity, BumpStoresTheNewOriginalPathAndPixelSizeForTheNextStart) {
    openStore();
    const auto png = pngBytes(1200, 7);
    ASSERT_TRUE(add(png, "com.example.paint", "Paint", std::nullopt, "1×1"));
    const Uuid id = store->items.get().front().id;
    // Puts a text above the image, so that the next copy has to move the record up and not merely
    // refresh the one already first.
    store->addText("later", std::nullopt, std::nullopt);
    clock.advance(10);

    ASSERT_TRUE(
        add(png, "com.apple.screencapture", "Screenshot", "/shots/Screen Shot.png", "20×10"));
    ASSERT_EQ(store->items.get().front().id, id);
    EXPECT_EQ(store->items.get().front().originalPath, "/shots/Screen Shot.png");

    // Copied again from the pasteboard, without a path: the screenshot's path stays.
    ASSERT_TRUE(add(png, "com.example.mail", "Mail", std::nullopt, std::nullopt));

    // Reopening makes the checks below read what reached the file, not what the earlier store had
    // in memory.
    store.reset();
    openStore();
    const ClipboardItem& reread = store->items.get().front();
    EXPECT_EQ(reread.id, id);
    EXPECT_EQ(reread.originalPath, "/shots/Screen Shot.png");
    EXPECT_EQ(reread.imagePixelSize, "20×10");
    EXPECT_EQ(reread.sourceAppName, "Mail");
    // The move happened at this same time, and the last copy found the record already first and
    // left its time alone.
    EXPECT_EQ(reread.createdAt, clock.now());
}

INSTANTIATE_TEST_SUITE_P(Recorders, ImageIdentity,
                         ::testing::Values(Mode::atOnce, Mode::inBackground), [](const auto& info) {
                             return info.param == Mode::atOnce ? "addImage"
                                                               : "addImageInBackground";
                         });

using ImageImport = HistoryStoreFixture;

// Walks one import through its five turns, main, background, main, background, main, and checks
// after each what may be visible. The record appears only in the last turn, once its file exists,
// so the list never shows an image here whose file is still to be written.
TEST_F(ImageImport, ReturnsAtOnceAndRecordsOnlyWhenTheExecutorRuns) {
    openStore();
    auto task = store->addImageInBackground(pngBytes(100, 1), std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt);
    EXPECT_FALSE(task->isFinished());
    EXPECT_TRUE(store->items.get().empty());
    // Even the search for candidates is queued, so the caller pays for none of it.
    EXPECT_EQ(executor.pendingMain(), 1u);

    executor.runMain(); // candidates on the main thread, comparison sent to the background
    EXPECT_EQ(executor.pendingBackground(), 1u);
    executor.runBackground();
    executor.runMain(); // no match: the file write goes to the background
    EXPECT_TRUE(imageFiles().empty());
    executor.runBackground();
    EXPECT_EQ(imageFiles().size(), 1u);
    EXPECT_TRUE(store->items.get().empty());
    executor.runMain();

    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(inserts, 1);
}

// Two imports of one image that both looked for candidates at the start would each find nothing
// and make two records. The second is held back until the first has landed, then finds that record
// and changes only its source, which is why "B" is the name left.
TEST_F(ImageImport, SecondImportWaitsForTheFirstSoTheSameImageIsRecordedOnce) {
    openStore();
    const auto png = pngBytes(3000, 9);
    auto first = store->addImageInBackground(png, "com.example.a", "A", std::nullopt, std::nullopt);
    executor.runMain();
    ASSERT_EQ(executor.pendingBackground(), 1u); // the first compares in the background

    auto second =
        store->addImageInBackground(png, "com.example.b", "B", std::nullopt, std::nullopt);
    executor.runMain();
    EXPECT_EQ(executor.pendingBackground(), 1u); // the second has not looked for candidates yet
    EXPECT_FALSE(second->isFinished());

    executor.drain();

    EXPECT_TRUE(first->isFinished());
    EXPECT_TRUE(second->isFinished());
    ASSERT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->items.get().front().sourceAppName, "B");
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(imageFiles().size(), 1u);
}

TEST_F(ImageImport, ImportsFinishInTheOrderTheyStarted) {
    openStore();
    for (std::uint8_t seed = 1; seed <= 3; ++seed)
        store->addImageInBackground(pngBytes(64, seed), std::nullopt, "app " + std::to_string(seed),
                                    std::nullopt, std::nullopt);
    executor.drain();

    std::vector<std::string> apps;
    for (const auto& record : store->items.get())
        apps.push_back(record.sourceAppName.value_or(""));
    // The list is newest first, so imports that land as 1, 2, 3 read back in reverse.
    EXPECT_EQ(apps, (std::vector<std::string>{"app 3", "app 2", "app 1"}));
}

// The images folder removed while the program runs (by hand, by a clean-up tool) is made again
// by the next image's write: nothing waits for a folder no one makes.
TEST_F(ImageImport, ImagesFolderRemovedMeanwhileIsMadeAgain) {
    // The store is opened first, so the folder vanishes under a running store and not before its
    // start. The background import is only queued when `addImage` runs; both must succeed and
    // leave nothing waiting.
    openStore();
    std::filesystem::remove_all(dir / "images");
    store->addImageInBackground(pngBytes(100, 1), "com.example.paint", "Paint", std::nullopt,
                                "4×4");
    ASSERT_TRUE(
        store->addImage(pngBytes(120, 2), "com.example.paint", "Paint", std::nullopt, "4×4"));
    settle();
    EXPECT_EQ(store->pendingImageCount(), 0u);
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_EQ(imageFiles().size(), 2u);
    EXPECT_EQ(storedCount(), 2);
}

// Starts each test with image files refused while the history file itself still takes writes.
// `folderBack` ends the refusal.
class UnwritableImages : public HistoryStoreFixture {
protected:
    void SetUp() override {
        // A file where the images folder should be: no image file can be written.
        std::ofstream(dir / "images") << "not a folder";
        // The blocking file must be in place by now: if "images" were already a folder, the stream
        // above could not open it and images would be saved as usual.
        openStore();
        store->setStorageNoticeHandler(
            [this](const StorageNotice& notice) { notices.push_back(notice.text()); });
    }
    void import(const ImageData& data) {
        auto task =
            store->addImageInBackground(data, "com.example.paint", "Paint", std::nullopt, "4×4");
        executor.drain();
        EXPECT_TRUE(task->isFinished());
    }
    void folderBack() {
        // The file has to go first, since `create_directories` can't make a folder at a path that
        // a plain file occupies.
        std::filesystem::remove(dir / "images");
        std::filesystem::create_directories(dir / "images");
    }
    // Hides the fixture's member of the same name; the handler set in `SetUp` fills this one.
    std::vector<std::string> notices;
};

// The annotator's Done & Copy adds its image at once: refused, it is held like a copied one.
TEST_F(UnwritableImages, ImageAddedAtOnceIsHeldToldOnceAndSavedWhenTheFolderWorksAgain) {
    const auto png = pngBytes(100, 1);
    EXPECT_TRUE(store->addImage(png, "com.apple.screencapture", "Screenshot", std::nullopt, "4×4"));
    ASSERT_EQ(store->items.get().size(), 1u);
    const ClipboardItem shown = store->items.get().front();
    EXPECT_EQ(shown.sourceAppName, "Screenshot");
    EXPECT_EQ(shown.imagePixelSize, "4×4");
    EXPECT_EQ(inserts, 1);
    // Listed but not stored: the row waits along with its file, so the history never names an
    // image file that was not written.
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(store->pendingImageCount(), 1u);
    ASSERT_TRUE(store->heldImage(shown.id));
    EXPECT_EQ(*store->heldImage(shown.id), png);
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "Images can't be saved: the images folder can't be written; they "
                           "are kept and saved once it works again"}));
    // The same image again, copied or added, is the same record.
    clock.advance(5);
    // Nothing is on disk to compare with, so the match has to be made against the bytes held in
    // memory.
    EXPECT_TRUE(store->addImage(png, "com.apple.screencapture", "Screenshot", std::nullopt, "4×4"));
    import(png);
    EXPECT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->pendingImageCount(), 1u);

    folderBack();
    executor.advance(HistoryStore::retryIntervalSeconds);
    EXPECT_EQ(store->pendingImageCount(), 0u);
    // Once the file and row are written the store lets go of its copy of the bytes.
    EXPECT_FALSE(store->heldImage(shown.id));
    ASSERT_TRUE(storedRow(shown.id).has_value());
    std::ifstream in(dir / "images" / *shown.imageFilename, std::ios::binary);
    EXPECT_EQ(ImageData((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              png);
    // Neither the repeated copies nor the successful save brings another notice.
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(UnwritableImages, CopiedImagesAreShownHeldToldOnceAndSavedWhenTheFolderWorksAgain) {
    const auto first = pngBytes(100, 1);
    const auto second = pngBytes(120, 2);
    import(first);
    clock.advance(5);
    import(second);
    // The same image again while it waits is the same record, not a third one.
    clock.advance(5);
    import(first);

    ASSERT_EQ(store->items.get().size(), 2u);
    const auto shown = store->items.get().front();
    EXPECT_EQ(shown.kind, ItemKind::image);
    // The size tells which image is in front: 100 bytes is the first one, moved up by its second
    // copy. That move is also the third of the `inserts` counted below.
    EXPECT_EQ(shown.fileSize, 100);
    EXPECT_EQ(store->pendingImageCount(), 2u);
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(inserts, 3);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front(), "Images can't be saved: the images folder can't be written; they "
                               "are kept and saved once it works again");
    // A change made while it waits is saved with it.
    store->toggleFavorite(shown);

    // This retry comes while the folder is still blocked. It must neither lose the images nor tell
    // the user again, which the final count of one notice confirms.
    executor.advance(HistoryStore::retryIntervalSeconds);
    EXPECT_EQ(store->pendingImageCount(), 2u); // still refused: still kept
    EXPECT_EQ(storedCount(), 0);
    folderBack();
    executor.advance(HistoryStore::retryIntervalSeconds);

    EXPECT_EQ(store->pendingImageCount(), 0u);
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(storedRow(shown.id)->isFavorite, true);
    std::ifstream in(dir / "images" / *shown.imageFilename, std::ios::binary);
    const ImageData saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, first);
    EXPECT_EQ(imageFiles().size(), 2u);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(UnwritableImages, HeldImagesBeyondTheirBudgetDropTheOldestAndSaySo) {
    // Two images of 100 bytes fit in 250 and a third makes 300, so the oldest goes and 200 bytes
    // stay held.
    store->setPendingImageBudget(250);
    import(pngBytes(100, 1));
    const auto oldest = store->items.get().front();
    import(pngBytes(100, 2));
    import(pngBytes(100, 3));

    EXPECT_EQ(store->pendingImageCount(), 2u);
    ASSERT_EQ(store->items.get().size(), 2u);
    for (const auto& record : store->items.get())
        EXPECT_NE(record.id, oldest.id);
    // The first notice is the one about the folder, the second the one about the dropped image.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices.back(), "Too many images are waiting to be saved: the oldest image was "
                              "dropped");
    folderBack();
    EXPECT_FALSE(store->retryPendingWrites()); // the files go on the worker first
    executor.drain();
    EXPECT_EQ(store->pendingImageCount(), 0u);
    EXPECT_EQ(storedCount(), 2);
    // A dropped image is gone for good: the retry that saves the other two does not bring it back.
    EXPECT_FALSE(storedRow(oldest.id).has_value());
}

// The log counts the copies dropped in words that agree with the count.
TEST_F(UnwritableImages, CopiesDroppedBeyondTheBudgetAreCountedInTheLog) {
    std::vector<std::string> logged;
    // `setSink` returns the sink it replaces, which is kept to be put back at the end. The filter
    // passes only errors about dropped copies, so other log lines can't disturb the exact list
    // expected below.
    const auto previous =
        Log::setSink([&logged](LogLevel level, std::string_view, std::string_view m) {
            if (level == LogLevel::error && m.find("dropped") != std::string_view::npos)
                logged.emplace_back(m);
        });
    store->setPendingImageBudget(250);
    import(pngBytes(100, 1));
    import(pngBytes(100, 2));
    import(pngBytes(100, 3)); // the oldest goes
    // Lowering the budget drops nothing by itself, although 200 bytes are held. The next import
    // brings the total to 300, and two images must go in one step to get below 150, which gives
    // the plural message.
    store->setPendingImageBudget(150);
    import(pngBytes(100, 4)); // of the three, only the newest can stay
    // Restored before the check because the sink refers to the local `logged`, which must not be
    // written to after this test returns.
    Log::setSink(previous);
    EXPECT_THAT(logged,
                ::testing::ElementsAre("1 copy waiting to be saved was dropped: the copies waiting "
                                       "went beyond the memory kept for them",
                                       "2 copies waiting to be saved were dropped: the copies "
                                       "waiting went beyond the memory kept for them"));
}

TEST_F(UnwritableImages, DeletingAHeldImageLeavesNothingToSave) {
    import(pngBytes(100, 1));
    store->deleteItem(store->items.get().front());
    folderBack();
    // True because nothing is left waiting; with images still to write the same call returns false
    // and leaves them to the worker.
    EXPECT_TRUE(store->retryPendingWrites());
    EXPECT_TRUE(store->items.get().empty());
    EXPECT_EQ(storedCount(), 0);
    EXPECT_TRUE(imageFiles().empty());
}

// Closes the store after 0, 1, 2 and 3 turns of an import: before it starts, after the candidates,
// after the comparison, and after the decision to write the file. The write would be the fourth
// turn, so it is still queued at most. All rounds share one folder, so anything left by one would
// show in the next.
TEST_F(ImageImport, StoreGoneMidImportRecordsNothingAndLeavesNoFile) {
    for (int stepsBeforeClosing = 0; stepsBeforeClosing < 4; ++stepsBeforeClosing) {
        SCOPED_TRACE(stepsBeforeClosing);
        openStore();
        auto task = store->addImageInBackground(pngBytes(100, 1), std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt);
        for (int step = 0; step < stepsBeforeClosing; ++step)
            step % 2 == 0 ? executor.runMain() : executor.runBackground();
        store.reset();
        // Runs the turns that were queued for a store that no longer exists: they must still
        // finish the task, so that no one waits on it forever, and must touch neither folder nor
        // history.
        executor.drain();

        EXPECT_TRUE(task->isFinished());
        EXPECT_EQ(storedCount(), 0);
        EXPECT_TRUE(imageFiles().empty());
    }
}

// The path is built from the record's file name without looking at the disk, so a caller has to
// expect that the file may be missing. A record without an image gives no path.
TEST_F(ImageImport, ImageURLNamesTheFileInTheImagesFolderWhetherOrNotItExists) {
    const auto image = seedImage(pngBytes(10, 1), start);
    std::filesystem::remove(dir / "images" / *image.imageFilename);
    openStore();

    EXPECT_EQ(store->imageURL(image), dir / "images" / *image.imageFilename);
    EXPECT_EQ(store->imageURL(textRecord("text", start)), std::nullopt);
}

TEST_F(ImageImport, OCRTextReachesWindowDatabaseAndSearch) {
    const auto image = seedImage(pngBytes(10, 1), start);
    openStore();
    // Searching once beforehand proves that the later hit comes from the new text, and that an
    // earlier empty answer is not given again.
    ASSERT_TRUE(store->filtered("Квитанция", ItemCategory::all).empty());

    store->updateOCRText(image, "Квитанция № 42");

    EXPECT_EQ(store->items.get().front().ocrText, "Квитанция № 42");
    EXPECT_EQ(storedRow(image.id)->ocrText, "Квитанция № 42");
    ASSERT_EQ(store->filtered("Квитанция", ItemCategory::all).size(), 1u);
}

TEST_F(ImageImport, OCRTextOfARecordBeyondTheWindowIsStoredAndOfAnUnknownOneIsNot) {
    const auto image = seedImage(pngBytes(10, 1), start - 10);
    seedTexts(200);
    openStore();
    // The record can be found by its id even though it is older than the 200 texts seeded after
    // it.
    ASSERT_FALSE(store->item(image.id) == std::nullopt);

    store->updateOCRText(image, "far away");
    const auto unknown = textRecord("never stored", start);
    store->updateOCRText(unknown, "nothing");

    EXPECT_EQ(storedRow(image.id)->ocrText, "far away");
    EXPECT_EQ(storedRow(unknown.id), std::nullopt);
    // 200 texts and one image: an update for an id that has no row changes nothing and does not
    // create one.
    EXPECT_EQ(storedCount(), 201);
}

} // namespace
} // namespace tandle::test
