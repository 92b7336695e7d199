// What ends a copy of many files while it is still being recorded slice by slice: a clear, or
// the end of the program.
#include "tests/core/store/HistoryStoreFixture.h"

#include <sqlite3.h>

#include <fstream>

namespace tandle::test {
namespace {

constexpr const char* filesApp = "org.gnome.Nautilus";
constexpr const char* terminalApp = "org.example.Terminal";

class InterruptedCopy : public HistoryStoreFixture {
protected:
    // `count` files of one byte in `folder`, in the order they are copied.
    std::vector<std::filesystem::path> filesIn(const std::string& folder, int count) {
        std::filesystem::create_directories(dir / folder);
        std::vector<std::filesystem::path> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(dir / folder / ("файл " + std::to_string(i) + ".txt"));
            std::ofstream(paths.back()) << i;
        }
        return paths;
    }

    // Rows of the history file that came from `bundleID`, read by a connection of its own.
    std::int64_t storedFrom(const std::string& bundleID) {
        sqlite3* db = nullptr;
        std::int64_t rows = -1;
        const auto file = dir / "history.sqlite3";
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM items WHERE source_bundle_id = ?;", -1,
                               &statement, nullptr);
            sqlite3_bind_text(statement, 1, bundleID.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                rows = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close_v2(db);
        return rows;
    }

    // The first two slices of the first copy shown and written by the writer; the rest of the
    // copy still to come.
    void secondSliceWritten() {
        const std::size_t first = store->filesToRecord();
        for (int turn = 0; first - store->filesToRecord() < 2 * HistoryStore::fileSliceRows;
             ++turn) {
            ASSERT_LT(turn, 50);
            executor.runBackground();
            executor.runOneMain();
        }
        executor.runBackground();
    }

    void expectEveryListedRowStored() {
        for (const auto& record : store->items.get())
            EXPECT_TRUE(storedRow(record.id)) << record.fileName.value_or("?");
    }
};

// When the clear comes: between the writing of a slice and its showing, or between slices.
class ClearOfTheApplication : public InterruptedCopy, public ::testing::WithParamInterface<bool> {};

// Clearing the application a copy comes from ends that copy: what the file took of it goes with
// the clear, the rest is never recorded, and nothing of it stays listed. A copy from another
// application waiting behind it is recorded whole.
TEST_P(ClearOfTheApplication, EndsItsCopyAndListsOnlyWhatTheFileHolds) {
    const bool beforeTheSliceIsShown = GetParam();
    openStore();
    store->addFilesInBackground(filesIn("photos", 600), filesApp, "Files");
    store->addFilesInBackground(filesIn("notes", 250), terminalApp, "Terminal");
    secondSliceWritten();
    if (!beforeTheSliceIsShown) {
        // The third slice read and on its way to the main queue.
        executor.runMain();
        executor.runBackground();
        ASSERT_GT(executor.pendingMain(), 0u);
    }
    ASSERT_GT(storedFrom(filesApp), 0);

    store->clearSource(std::string(filesApp));
    executor.drain();

    EXPECT_FALSE(store->isRecordingFiles());
    EXPECT_EQ(storedFrom(filesApp), 0);
    EXPECT_EQ(storedFrom(terminalApp), 250);
    EXPECT_EQ(storedCount(), 250);
    EXPECT_EQ(store->items.get().size(), HistoryStore::maxSessionItems);
    for (const auto& record : store->items.get())
        EXPECT_EQ(record.sourceBundleID, terminalApp) << record.fileName.value_or("?");
    expectEveryListedRowStored();
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::all), 250);
}

INSTANTIATE_TEST_SUITE_P(InterruptedCopy, ClearOfTheApplication, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "beforeASliceIsShown"
                                                           : "betweenSlices");
                         });

// How the row is protected meanwhile.
enum class Protection { star, tag };

void PrintTo(Protection protection, std::ostream* out) {
    *out << (protection == Protection::star ? "star" : "tag");
}

class ClearExceptProtected : public InterruptedCopy,
                             public ::testing::WithParamInterface<Protection> {};

// "Clear History Except Starred & Tagged" while a copy moves rows up: a row the user starred or
// tagged after the copy read it stays, in the file and in the list.
TEST_P(ClearExceptProtected, SparesARowProtectedAfterTheCopyReadIt) {
    openStore();
    const auto paths = filesIn("photos", 300);
    store->addFiles(paths, filesApp, "Files");
    ASSERT_EQ(storedCount(), 300);
    clock.advance(30);
    // Copied again: the first slice moves the newest 100 rows up, as the copy read them.
    store->addFilesInBackground(paths, filesApp, "Files");
    executor.runBackground();
    ASSERT_EQ(executor.pendingMain(), 1u);
    const auto& window = store->items.get();
    const auto target = std::find_if(window.begin(), window.end(), [&](const ClipboardItem& i) {
        return i.filePath == paths[250].string();
    });
    ASSERT_NE(target, window.end());
    const ClipboardItem protectedRow = *target;
    std::optional<Uuid> tagID;
    if (GetParam() == Protection::star) {
        store->toggleFavorite(protectedRow);
    } else {
        tagID = store->createTag("Отпуск 🏖").id;
        store->setItemFolder(protectedRow, tagID);
    }

    EXPECT_GE(store->clearUnprotected(), 299);
    executor.drain();

    const auto row = storedRow(protectedRow.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->isFavorite, GetParam() == Protection::star);
    EXPECT_EQ(row->folderID, tagID);
    EXPECT_EQ(storedCount(), 1);
    ASSERT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->items.get().front().id, protectedRow.id);
}

INSTANTIATE_TEST_SUITE_P(InterruptedCopy, ClearExceptProtected,
                         ::testing::Values(Protection::star, Protection::tag),
                         [](const auto& info) {
                             return std::string(info.param == Protection::star ? "starred"
                                                                               : "tagged");
                         });

// The program ends before a copy is all in (a second Quit): the file keeps what was written, and
// the next start tells the user, once, how much of the copy is missing.
TEST_F(InterruptedCopy, EndDuringACopyIsNotedAndToldOnceAtTheNextStart) {
    openStore();
    store->addFilesInBackground(filesIn("photos", 600), filesApp, "Files");
    secondSliceWritten();
    store->close();
    store.reset();
    EXPECT_EQ(storedCount(), 200);

    std::vector<std::string> told;
    const auto start = [&] {
        openStore();
        store->setStorageNoticeHandler(
            [&told](const StorageNotice& notice) { told.push_back(notice.text()); });
    };
    start();
    EXPECT_EQ(told, std::vector<std::string>{
                        "Tandle was quit before a copy of 600 files was saved whole: 200 of them "
                        "are in the history, 400 are not. Copy them again to keep them all"});
    store.reset();
    start();
    EXPECT_EQ(told.size(), 1u);
}

} // namespace
} // namespace tandle::test
