/*
 * Gives the store tests their common ground: a store on the test's own directory with an executor
 * and clock moved by hand, and a second connection to the same history file. Seeding and checking
 * go through that connection, past the store. openStore closes it and loads the store, so rows are
 * seeded first. The stored... methods run the queued work before they read, while those ending in
 * Now read the file as it stands.
 */
#include "tests/core/store/HistoryStoreFixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <utility>

namespace tandle::test {

void HistoryStoreFixture::openStore(std::int64_t cap) {
    // Closed first, as another run of the program would have closed them: a history another
    // connection of ours still holds open reads as one a crash left, whose search index the
    // store compares with the rows apart before it trusts it. The test's own connection opens
    // again when next used.
    file_.reset();
    // Destroyed before the new one is made: make_unique alone would build the second store while
    // the first still had the history open.
    store.reset();
    store = std::make_unique<HistoryStore>(dir.path(), cap, executor, clock);
    // A search is decided by what it reads, not by how fast this build reads it: tests of the
    // main thread's time budget set their own.
    store->setReadBudget(std::chrono::minutes(1));
    store->load();
    // `inserts` is not set back here, so it goes on counting when a test opens the store again.
    store->onInsert = [this] { ++inserts; };
}

void HistoryStoreFixture::openWatchedStore() {
    openStore();
    store->setStorageNoticeHandler(
        [this](const StorageNotice& notice) { notices.push_back(notice.text()); });
}

// Opened on first use, and again after openStore has closed it. open() returns an empty optional
// on success. The check is an EXPECT because GoogleTest's ASSERT macros work only in functions
// that return void.
SQLiteHistoryDatabase& HistoryStoreFixture::file() {
    if (!file_) {
        file_ = std::make_unique<SQLiteHistoryDatabase>(dir / "history.sqlite3");
        EXPECT_FALSE(file_->open().has_value());
    }
    return *file_;
}

void HistoryStoreFixture::seed(const std::vector<ClipboardItem>& records) {
    for (const auto& record : records)
        file().insert(record);
}

void HistoryStoreFixture::seedTag(const CustomTag& tag) {
    file().insertFolder(tag);
}

// Dates rise by one with the number, so the highest number is the newest: 40 rows run from "item
// 0" at start to "item 39" at start + 39. The result is oldest first, the reverse of the store's
// lists.
std::vector<ClipboardItem> HistoryStoreFixture::seedTexts(int count, const std::string& prefix) {
    std::vector<ClipboardItem> records;
    for (int i = 0; i < count; ++i)
        records.push_back(textRecord(prefix + std::to_string(i), start + i));
    seed(records);
    return records;
}

void HistoryStoreFixture::settle() {
    executor.drain();
}

std::optional<ClipboardItem> HistoryStoreFixture::storedRow(const Uuid& id) {
    settle();
    return file().fetch(id);
}

std::int64_t HistoryStoreFixture::storedCount() {
    settle();
    return storedCountNow();
}

std::optional<ClipboardItem> HistoryStoreFixture::storedRowNow(const Uuid& id) {
    return file().fetch(id);
}

std::int64_t HistoryStoreFixture::storedCountNow() {
    // No filter is set, so every stored row counts.
    return file().count(std::nullopt, std::nullopt, std::nullopt, ItemCategory::all);
}

std::int64_t pageCountOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::int64_t pages = 0;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // If this fails the statement stays null, the step does not yield a row and the result is
        // 0, the same as for a file that cannot be opened.
        sqlite3_prepare_v2(db, "PRAGMA page_count;", -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            pages = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    // Called after a failed open as well, since SQLite usually hands back a handle even then.
    // Closing a null one does nothing.
    sqlite3_close_v2(db);
    return pages;
}

std::int64_t HistoryStoreFixture::storedPageCount() {
    settle();
    return pageCountOf(dir / "history.sqlite3");
}

ClipboardItem HistoryStoreFixture::textRecord(std::string text, double createdAt) {
    ClipboardItem record;
    record.id = Uuid::generate();
    record.kind = ItemKind::text;
    record.text = std::move(text);
    record.createdAt = Date{createdAt};
    return record;
}

ClipboardItem HistoryStoreFixture::seedImage(const ImageData& bytes, double createdAt,
                                             bool withSize) {
    ClipboardItem record;
    record.id = Uuid::generate();
    record.kind = ItemKind::image;
    record.imageFilename = record.id.toString() + ".png";
    // Without it the row has no size, though its file is there.
    if (withSize)
        record.fileSize = static_cast<std::int64_t>(bytes.size());
    record.createdAt = Date{createdAt};
    std::filesystem::create_directories(dir / "images");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before its row is inserted.
    std::ofstream(dir / "images" / *record.imageFilename, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    seed({record});
    return record;
}

std::vector<std::string> HistoryStoreFixture::imageFiles() {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "images", error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Only the eight signature bytes are PNG; the rest is a pattern, not an image that decodes. With
// seed 1, byte 8 is 8 * 31 + 1 = 249 and byte 9 is 280, which wraps to 24. Different seeds give
// different contents only above eight bytes.
ImageData HistoryStoreFixture::pngBytes(std::size_t size, std::uint8_t seed) {
    ImageData bytes(size);
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = i < sizeof signature ? signature[i] : static_cast<std::uint8_t>(i * 31 + seed);
    return bytes;
}

std::vector<std::string> textsOf(const std::vector<ClipboardItem>& records) {
    std::vector<std::string> texts;
    // The marker tells a record without text from one whose text is empty.
    for (const auto& record : records)
        texts.push_back(record.text.value_or("<none>"));
    return texts;
}

} // namespace tandle::test
