// A copy of what the history holds already is one record, moved to the top: also when a clear
// waits for the writer, and when a read of the file fails on the way.
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/ReadCountingVfs.h"
#include "tests/support/WriteLockHolder.h"

#include <sqlite3.h>

#include <fstream>

namespace tandle::test {
namespace {

// Longer than a page lists: the window holds it cut, so only the file compares it whole.
const std::string longText = "long · длинный " + std::string(2'000, 'x');

class CopyAgain : public HistoryStoreFixture {
protected:
    void TearDown() override {
        // Every connection closes before the reading disk goes.
        store.reset();
        vfs.reset();
    }

    // Rows of the history file that hold `value` in `column`, read by a connection of its own.
    std::int64_t storedWith(const std::string& column, const std::string& value) {
        settle();
        sqlite3* db = nullptr;
        std::int64_t rows = -1;
        const auto file = dir / "history.sqlite3";
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            const std::string sql = "SELECT count(*) FROM items WHERE " + column + " = ?;";
            sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
            sqlite3_bind_text(statement, 1, value.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                rows = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close_v2(db);
        return rows;
    }

    std::filesystem::path copiedFile(const std::string& name) {
        std::filesystem::create_directories(dir / "copied");
        const auto path = dir / "copied" / name;
        std::ofstream(path) << name;
        return path;
    }

    // The stored row of a file copied at `at`.
    static ClipboardItem fileRecord(const std::filesystem::path& path, double at) {
        ClipboardItem file;
        file.id = Uuid::generate();
        file.kind = ItemKind::file;
        file.filePath = path.string();
        file.fileName = path.filename().string();
        file.createdAt = Date{at};
        return file;
    }

    std::optional<ReadCountingVfs> vfs;
};

TEST_F(CopyAgain, StarredLongTextCopiedWhileAClearWaitsIsOneRecord) {
    seed({textRecord(longText, start), textRecord("other", start + 1)});
    openStore();
    const auto stored = store->items.get().back();
    ASSERT_TRUE(stored.isTextTruncated);
    store->toggleFavorite(stored);
    ASSERT_EQ(store->clearUnprotected(), 1);
    // The clear and the star still wait for the writer.
    store->addText(longText, "org.example.Editor", "Editor");
    ASSERT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->items.get().front().id, stored.id);
    EXPECT_TRUE(store->items.get().front().isFavorite);
    EXPECT_EQ(storedWith("text", longText), 1);
    EXPECT_EQ(storedWith("is_favorite", "1"), 1);
    EXPECT_EQ(storedCount(), 1);
}

enum class Copy { text, file, files };

class CopyAgainAfterAFailedRead : public CopyAgain, public ::testing::WithParamInterface<Copy> {};

TEST_P(CopyAgainAfterAFailedRead, IsOneRecord) {
    const auto path = copiedFile("stored · 保存.txt");
    const ClipboardItem file = fileRecord(path, start);
    seed({textRecord(longText, start + 1), file});
    // Newer rows, so that neither is in the window's first page.
    seedTexts(40, "newer ");
    vfs.emplace();
    openStore();
    settle();
    // The reading connection's cached pages go: the next read goes to the disk, and fails.
    store->releaseMemory();
    vfs->failNextReads(1);
    switch (GetParam()) {
    case Copy::text:
        store->addText(longText, "org.example.Editor", "Editor");
        break;
    case Copy::file:
        store->addFile(path, "org.gnome.Nautilus", "Files");
        break;
    case Copy::files:
        store->addFiles({path, copiedFile("new.txt")}, "org.gnome.Nautilus", "Files");
        break;
    }
    EXPECT_EQ(vfs->failuresLeft(), 0);
    if (GetParam() == Copy::text)
        EXPECT_EQ(storedWith("text", longText), 1);
    else
        EXPECT_EQ(storedWith("file_path", path.string()), 1);
}

INSTANTIATE_TEST_SUITE_P(Copies, CopyAgainAfterAFailedRead,
                         ::testing::Values(Copy::text, Copy::file, Copy::files),
                         [](const auto& info) {
                             switch (info.param) {
                             case Copy::text:
                                 return std::string("text");
                             case Copy::file:
                                 return std::string("file");
                             case Copy::files:
                                 return std::string("files");
                             }
                             return std::string();
                         });

enum class FilesCopy { atOnce, inTheBackground };

struct WaitingClearCase {
    const char* name;
    FilesCopy copy;
    bool clearTakesTheRow; // a clear of its application, or a clean-up that spares it
    bool starredAndTagged;
};

void PrintTo(const WaitingClearCase& c, std::ostream* out) {
    *out << c.name;
}

class CopyWhileAClearWaits : public CopyAgain,
                             public ::testing::WithParamInterface<WaitingClearCase> {};

// A file copied again while a clear that takes its row waits for the writer (another program
// holds the lock) is a copy afresh: listed and counted without the row's star and tag, as the
// file holds it once the clear and the copy are written. A clean-up that spares the row (by its
// time, or by its star and tag) leaves one row, moved up.
TEST_P(CopyWhileAClearWaits, ListsWhatTheFileWillHold) {
    const auto& param = GetParam();
    const CustomTag tag{Uuid::generate(), "Работа", Date{start}};
    seedTag(tag);
    const auto path = copiedFile("stored · 保存.txt");
    ClipboardItem file = fileRecord(path, start + 50);
    file.sourceBundleID = "org.gnome.Terminal";
    file.sourceAppName = "Terminal";
    if (param.starredAndTagged) {
        file.isFavorite = true;
        file.folderID = tag.id;
    }
    seed({textRecord("old · старый", start), file});
    // Newer rows, so that the file's is not in the window's first page: the copy judges it as
    // the file holds it.
    std::vector<ClipboardItem> newer;
    for (int i = 0; i < 40; ++i)
        newer.push_back(textRecord("newer " + std::to_string(i), start + 100 + i));
    seed(newer);
    openStore();
    store->setBusyTimeout(0);
    std::optional<WriteLockHolder> lock;
    lock.emplace(dir / "history.sqlite3");
    ASSERT_TRUE(lock->holds());
    if (param.clearTakesTheRow) {
        store->clearSource(std::string("org.gnome.Terminal"));
    } else {
        // Takes the old text only.
        const double age = clock.now().secondsSince1970 - (start + 10);
        ASSERT_EQ(store->pruneOlderThan(age).size(), 1u);
    }
    settle();
    ASSERT_EQ(store->pendingWriteCount(), 1u);

    const std::vector<std::filesystem::path> paths = {path, copiedFile("new · 新.txt")};
    if (param.copy == FilesCopy::atOnce) {
        store->addFiles(paths, "org.gnome.Nautilus", "Files");
    } else {
        store->addFilesInBackground(paths, "org.gnome.Nautilus", "Files");
        settle();
        ASSERT_FALSE(store->isRecordingFiles());
    }
    ASSERT_GE(store->pendingWriteCount(), 1u); // the clear still waits

    const bool kept = !param.clearTakesTheRow;
    // The old text goes with the clean-up; the clear of the application leaves it.
    const std::int64_t rows = 40 + (kept ? 2 : 3);
    const std::int64_t protectedRows = kept && param.starredAndTagged ? 1 : 0;
    std::vector<ClipboardItem> listed;
    for (const auto& record : store->items.get())
        if (record.filePath == path.string())
            listed.push_back(record);
    ASSERT_EQ(listed.size(), 1u);
    const auto copied = listed.front();
    EXPECT_EQ(copied.sourceBundleID, "org.gnome.Nautilus");
    EXPECT_EQ(copied.id == file.id, kept);
    EXPECT_EQ(copied.isFavorite, protectedRows == 1);
    EXPECT_EQ(copied.folderID, protectedRows == 1 ? std::optional(tag.id) : std::nullopt);
    EXPECT_EQ(store->totalCount(), rows);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::favorites), protectedRows);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::tags), protectedRows);
    EXPECT_EQ(store->unprotectedCount(), rows - protectedRows);

    lock.reset();
    store->retryPendingWrites();
    settle();
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_EQ(storedWith("file_path", path.string()), 1);
    const auto row = storedRow(copied.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->isFavorite, copied.isFavorite);
    EXPECT_EQ(row->folderID, copied.folderID);
    EXPECT_EQ(storedCount(), rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyWhileAClearWaits,
    ::testing::Values(
        WaitingClearCase{"clearedAtOnce", FilesCopy::atOnce, true, true},
        WaitingClearCase{"clearedInTheBackground", FilesCopy::inTheBackground, true, true},
        WaitingClearCase{"sparedByItsTimeAtOnce", FilesCopy::atOnce, false, false},
        WaitingClearCase{"sparedByItsTimeInTheBackground", FilesCopy::inTheBackground, false,
                         false},
        WaitingClearCase{"sparedStarredInTheBackground", FilesCopy::inTheBackground, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandle::test
