#include "tests/core/store/HistoryStoreFixture.h"

#include <algorithm>
#include <fstream>

namespace tandle::test {
namespace {

class Files : public HistoryStoreFixture {
protected:
    std::filesystem::path makeFile(const std::string& name, std::size_t size) {
        std::filesystem::create_directories(dir / "copied");
        auto path = dir / "copied" / name;
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
};

TEST_F(Files, ThreeFilesCopiedTogetherAreRecordedLastFirst) {
    openStore();
    const std::vector<std::pair<std::string, std::size_t>> copied = {
        {"report.pdf", 10}, {"отчёт 2024.txt", 20}, {"שלום 🚀.png", 0}};
    for (const auto& [name, size] : copied)
        store->addFile(makeFile(name, size), "org.gnome.Nautilus", "Files");

    const auto& window = store->items.get();
    ASSERT_EQ(window.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& [name, size] = copied[2 - i];
        SCOPED_TRACE(name);
        EXPECT_EQ(window[i].kind, ItemKind::file);
        EXPECT_EQ(window[i].fileName, name);
        EXPECT_EQ(window[i].filePath, (dir / "copied" / name).string());
        EXPECT_EQ(window[i].fileSize, static_cast<std::int64_t>(size));
        EXPECT_EQ(window[i].sourceAppName, "Files");
        EXPECT_EQ(storedRow(window[i].id), window[i]);
    }
    EXPECT_EQ(inserts, 3);
}

// `count` files "file 0" (copied first) to "file count-1", each of one byte.
std::vector<std::filesystem::path> manyFiles(const TempDir& dir, int count) {
    std::filesystem::create_directories(dir / "many");
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(dir / "many" / ("file " + std::to_string(i)));
        std::ofstream(paths.back()) << 'x';
    }
    return paths;
}

// Every record of the history, newest first, read by a store that holds it all.
std::vector<std::string> storedNames(const TempDir& dir, ManualExecutor& executor, Clock& clock) {
    HistoryStore all(dir.path(), 1'000'000, executor, clock);
    all.load();
    std::vector<std::string> names;
    for (const auto& record : all.items.get())
        names.push_back(record.fileName.value_or(record.text.value_or("")));
    return names;
}

TEST_F(Files, ManyFilesArriveInOrderOneSliceShownPerTurnOfTheMainQueue) {
    openStore();
    const auto paths = manyFiles(dir, 1000);
    int redraws = 0;
    auto counted = store->items.changed.connect([&redraws](const auto&) { ++redraws; });

    store->addFilesInBackground(paths, "org.gnome.Nautilus", "Files");
    // Nothing is read or written on the main thread by the call itself.
    EXPECT_EQ(executor.pendingMain(), 0u);
    EXPECT_TRUE(store->items.get().empty());
    const std::size_t slices =
        (1000 + HistoryStore::fileSliceRows - 1) / HistoryStore::fileSliceRows;
    ASSERT_GT(slices, 1u);
    // Each slice is shown (and handed to the writer) in a turn of the main queue of its own, so
    // the views redraw between two of them.
    std::size_t shownSlices = 0;
    std::size_t shownFiles = 0;
    for (int turn = 0; store->isRecordingFiles(); ++turn) {
        ASSERT_LT(turn, 100);
        executor.runBackground();
        const std::size_t before = store->filesToRecord();
        ASSERT_TRUE(executor.runOneMain());
        if (store->filesToRecord() < before) {
            ++shownSlices;
            EXPECT_EQ(before - store->filesToRecord(),
                      std::min(HistoryStore::fileSliceRows, 1000 - shownFiles));
            shownFiles += before - store->filesToRecord();
            // The copy counts as recorded once its last slice is shown.
            EXPECT_EQ(inserts, shownFiles == 1000 ? 1 : 0);
        }
    }
    EXPECT_EQ(shownSlices, slices);
    settle();
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(storedCount(), 1000);
    // The newest rows came first: the window was drawn only until it was full.
    EXPECT_EQ(redraws,
              static_cast<int>((HistoryStore::maxSessionItems + HistoryStore::fileSliceRows - 1) /
                               HistoryStore::fileSliceRows));
    const auto& window = store->items.get();
    ASSERT_EQ(window.size(), HistoryStore::maxSessionItems);
    EXPECT_TRUE(store->hasOlderItems());
    for (std::size_t i = 0; i < window.size(); ++i)
        EXPECT_EQ(window[i].fileName, "file " + std::to_string(999 - i));
    const auto names = storedNames(dir, executor, clock);
    ASSERT_EQ(names.size(), 1000u);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], "file " + std::to_string(999 - i)) << i;
}

TEST_F(Files, CopiesMadeWhileManyFilesArriveKeepTheirOrderAndNoPathTwice) {
    openStore();
    const auto paths = manyFiles(dir, 600);
    store->addFilesInBackground(paths, "org.gnome.Nautilus", "Files");
    executor.runBackground();
    ASSERT_TRUE(executor.runOneMain());
    ASSERT_TRUE(store->isRecordingFiles());

    clock.advance(1);
    store->addText("copied meanwhile", "org.example.Editor", "Editor");
    clock.advance(1);
    // The first file of the copy, not written yet: it waits and then moves to the top.
    store->addFile(paths.front(), "org.example.Terminal", "Terminal");
    executor.drain();

    EXPECT_FALSE(store->isRecordingFiles());
    const auto names = storedNames(dir, executor, clock);
    ASSERT_EQ(names.size(), 601u);
    EXPECT_EQ(names[0], "file 0");
    EXPECT_EQ(names[1], "copied meanwhile");
    for (std::size_t i = 2; i < names.size(); ++i)
        EXPECT_EQ(names[i], "file " + std::to_string(601 - i)) << i;
    const auto& window = store->items.get();
    ASSERT_GE(window.size(), 3u);
    EXPECT_EQ(window[0].fileName, "file 0");
    EXPECT_EQ(window[0].sourceAppName, "Terminal");
    EXPECT_EQ(window[1].text, "copied meanwhile");
    EXPECT_EQ(window[2].fileName, "file 599");
}

// A copy of many files fills the log; copying it into the history file at a commit would hold
// the main thread's reads meanwhile. While files arrive, that copy is made apart.
TEST_F(Files, LogFilledWhileFilesArriveIsCopiedApartNotAtACommit) {
    openStore();
    const auto history = dir / "history.sqlite3";
    // More than the 1,000 pages of log at which a commit copies the log into the file.
    const auto longText = [](char letter) { return std::string(4'500'000, letter); };
    store->addFilesInBackground(manyFiles(dir, 300), "org.gnome.Nautilus", "Files");
    executor.runBackground();
    const auto before = std::filesystem::file_size(history);

    store->addText(longText('a'), std::nullopt, std::nullopt);
    EXPECT_EQ(std::filesystem::file_size(history), before);
    executor.drain();
    EXPECT_FALSE(store->isRecordingFiles());
    const auto copied = std::filesystem::file_size(history);
    EXPECT_GT(copied, before);

    // Once the copy is in, a long text's log is still copied apart, as any long text's is.
    store->addText(longText('b'), std::nullopt, std::nullopt);
    EXPECT_EQ(std::filesystem::file_size(history), copied);
    executor.drain();
    EXPECT_GT(std::filesystem::file_size(history), copied);
    EXPECT_EQ(storedCount(), 302);
}

// A file deleted while a copy that names it again is still arriving is recorded afresh, as a
// file copied for the first time: never shown under the deleted row's id.
TEST_F(Files, FileDeletedWhileACopyNamingItArrivesIsRecordedAfresh) {
    openStore();
    const auto paths = manyFiles(dir, 300);
    // Newest-first place 120: in the second slice, and in the window once the copy is in.
    const auto& again = paths[179];
    store->addFile(again, std::nullopt, std::nullopt);
    const ClipboardItem deleted = store->items.get().front();
    clock.advance(20);
    store->addFilesInBackground(paths, "org.gnome.Nautilus", "Files");
    executor.runBackground();
    ASSERT_TRUE(executor.runOneMain());
    ASSERT_TRUE(store->isRecordingFiles());

    store->deleteItem(deleted);
    executor.drain();

    EXPECT_FALSE(store->isRecordingFiles());
    EXPECT_EQ(storedCount(), 300);
    EXPECT_FALSE(storedRow(deleted.id));
    const auto& window = store->items.get();
    const auto shown = std::find_if(window.begin(), window.end(), [&](const ClipboardItem& i) {
        return i.filePath == again.string();
    });
    ASSERT_NE(shown, window.end());
    EXPECT_EQ(shown - window.begin(), 120);
    EXPECT_NE(shown->id, deleted.id);
    EXPECT_EQ(shown->sourceAppName, "Files");
    for (const auto& record : window)
        EXPECT_TRUE(storedRow(record.id)) << *record.fileName;
}

TEST_F(Files, FileDeletedAfterItsSliceIsWrittenIsNotShownAgain) {
    openStore();
    const auto paths = manyFiles(dir, 300);
    // Newest-first place 49: in the first slice.
    store->addFile(paths[250], std::nullopt, std::nullopt);
    const ClipboardItem deleted = store->items.get().front();
    clock.advance(20);
    store->addFilesInBackground(paths, "org.gnome.Nautilus", "Files");
    executor.runBackground();
    ASSERT_TRUE(storedRow(deleted.id));

    // The user deletes the row before the slice that moved it up is shown.
    store->deleteItem(deleted);
    executor.drain();

    EXPECT_FALSE(store->isRecordingFiles());
    EXPECT_EQ(storedCount(), 299);
    for (const auto& record : store->items.get()) {
        EXPECT_NE(record.filePath, paths[250].string());
        EXPECT_TRUE(storedRow(record.id)) << *record.fileName;
    }
}

// A row the copy read before the user starred it (found by a search, beyond the list) is listed
// starred once the copy moves it up.
TEST_F(Files, RowStarredWhileACopyMovesItUpIsListedStarred) {
    openStore();
    const auto paths = manyFiles(dir, 300);
    store->addFiles(paths, "org.gnome.Nautilus", "Files");
    clock.advance(20);
    const std::vector<std::filesystem::path> older(paths.begin(), paths.begin() + 100);
    store->addFilesInBackground(older, "org.gnome.Nautilus", "Files");
    executor.runBackground();
    const auto& found = store->search("file 50");
    const auto match = std::find_if(found.begin(), found.end(),
                                    [](const ClipboardItem& i) { return i.fileName == "file 50"; });
    ASSERT_NE(match, found.end());
    const Uuid starred = match->id;
    store->toggleFavorite(*match);
    executor.drain();

    const auto& window = store->items.get();
    const auto listed = std::find_if(window.begin(), window.end(),
                                     [&](const ClipboardItem& i) { return i.id == starred; });
    ASSERT_NE(listed, window.end());
    EXPECT_LT(listed - window.begin(), 100);
    EXPECT_TRUE(listed->isFavorite);
    EXPECT_TRUE(storedRow(starred)->isFavorite);
}

TEST_F(Files, ClearingTheHistoryDropsTheRestOfACopyStillArriving) {
    openStore();
    store->addFilesInBackground(manyFiles(dir, 600), "org.gnome.Nautilus", "Files");
    executor.runBackground();
    ASSERT_TRUE(executor.runOneMain());
    ASSERT_TRUE(store->isRecordingFiles());
    store->clearAll();
    executor.drain();
    EXPECT_EQ(storedCount(), 0);
    EXPECT_TRUE(store->items.get().empty());
    EXPECT_FALSE(store->isRecordingFiles());
}

TEST_F(Files, SameFileCopiedAgainMovesItsRecordToTheTop) {
    openStore();
    const auto path = makeFile("a.txt", 5);
    store->addFile(path, std::nullopt, std::nullopt);
    const Uuid id = store->items.get().front().id;
    store->addText("in between", std::nullopt, std::nullopt);
    clock.advance(20);

    store->addFile(path, "org.gnome.Nautilus", "Files");

    ASSERT_EQ(store->items.get().size(), 2u);
    EXPECT_EQ(store->items.get().front().id, id);
    EXPECT_EQ(store->items.get().front().createdAt, clock.now());
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(inserts, 3);
}

TEST_F(Files, FileStoredBeyondTheWindowIsFoundInTheDatabase) {
    ClipboardItem old;
    old.id = Uuid::generate();
    old.kind = ItemKind::file;
    old.filePath = "/srv/archive/old.tar";
    old.fileName = "old.tar";
    old.createdAt = Date{start - 1};
    seed({old});
    seedTexts(40);
    openStore();
    ASSERT_EQ(store->items.get().size(), 30u);

    store->addFile("/srv/archive/old.tar", std::nullopt, std::nullopt);

    EXPECT_EQ(store->items.get().front().id, old.id);
    EXPECT_EQ(storedCount(), 41);
}

TEST_F(Files, MissingPathIsRecordedWithoutASizeAndAFolderLikeAFile) {
    openStore();
    store->addFile(dir / "gone" / "nothing.bin", std::nullopt, std::nullopt);
    std::filesystem::create_directories(dir / "Photos");
    store->addFile((dir / "Photos").string() + "/", std::nullopt, std::nullopt);

    const auto& window = store->items.get();
    ASSERT_EQ(window.size(), 2u);
    EXPECT_EQ(window[1].fileName, "nothing.bin");
    EXPECT_EQ(window[1].fileSize, std::nullopt);
    EXPECT_EQ(window[0].fileName, "Photos");
    EXPECT_TRUE(window[0].fileSize.has_value());
}

struct RecordCase {
    const char* name;
    std::optional<std::string> text;
    ItemKind kind;
    bool withData;
    std::optional<ItemKind> recorded;
    std::optional<std::string> recordedPath;
};

class Record : public HistoryStoreFixture, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(Record, RecordsOneContentOfTheGivenKind) {
    const auto& c = GetParam();
    openStore();
    std::optional<ImageData> data;
    if (c.withData)
        data = pngBytes(50, 1);

    store->record(c.text, c.kind, data, "com.example.app", "App");

    if (!c.recorded) {
        EXPECT_TRUE(store->items.get().empty());
        EXPECT_EQ(storedCount(), 0);
        return;
    }
    ASSERT_EQ(store->items.get().size(), 1u);
    const auto& record = store->items.get().front();
    EXPECT_EQ(record.kind, *c.recorded);
    EXPECT_EQ(record.sourceAppName, "App");
    if (c.recordedPath) {
        EXPECT_EQ(record.filePath, c.recordedPath);
    }
    if (record.kind == ItemKind::image) {
        EXPECT_EQ(imageFiles(), std::vector<std::string>{*record.imageFilename});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Record,
    ::testing::Values(
        RecordCase{"text", "مرحبا", ItemKind::text, false, ItemKind::text, std::nullopt},
        RecordCase{"emptyText", "", ItemKind::text, false, ItemKind::text, std::nullopt},
        RecordCase{"noText", std::nullopt, ItemKind::text, false, std::nullopt, std::nullopt},
        RecordCase{"image", std::nullopt, ItemKind::image, true, ItemKind::image, std::nullopt},
        RecordCase{"noImageData", "x", ItemKind::image, false, std::nullopt, std::nullopt},
        RecordCase{"fileURL", "file:///home/u/My%20Notes.txt", ItemKind::file, false,
                   ItemKind::file, "/home/u/My Notes.txt"},
        RecordCase{"localhostURL", "file://localhost/tmp/a", ItemKind::file, false, ItemKind::file,
                   "/tmp/a"},
        RecordCase{"absolutePath", "/tmp/b c", ItemKind::file, false, ItemKind::file, "/tmp/b c"},
        RecordCase{"notAURL", "just words", ItemKind::file, false, std::nullopt, std::nullopt},
        RecordCase{"remoteURL", "https://example.com/a", ItemKind::file, false, std::nullopt,
                   std::nullopt},
        RecordCase{"noFileText", std::nullopt, ItemKind::file, false, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandle::test
