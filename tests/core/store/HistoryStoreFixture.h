#pragma once

#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tandle::test {

// A store on a real history file in a temp folder, with a frozen clock. Records can be written
// straight to the file first, as an earlier run would have left them.
class HistoryStoreFixture : public ::testing::Test {
protected:
    static constexpr double start = 1'700'000'000.0;

    void openStore(std::int64_t cap = HistoryStore::noLimit);
    // The same, with what the store tells the user kept in `notices`.
    void openWatchedStore();
    std::filesystem::path historyFile() const { return dir / "history.sqlite3"; }
    // Writes records to the history file through a connection of its own.
    void seed(const std::vector<ClipboardItem>& records);
    void seedTag(const CustomTag& tag);
    // `count` text records "item 0" (oldest) to "item count-1" (newest), one second apart.
    std::vector<ClipboardItem> seedTexts(int count, const std::string& prefix = "item ");
    // Lets the store's writer write what it has queued, and its landings run.
    void settle();
    // The row as stored now (once the writer has written what is queued), read through a
    // connection of its own.
    std::optional<ClipboardItem> storedRow(const Uuid& id);
    std::int64_t storedCount();
    // The same as the file holds them now, whatever the writer has queued still.
    std::optional<ClipboardItem> storedRowNow(const Uuid& id);
    std::int64_t storedCountNow();
    // The pages the history file has now: a page limit of that many makes the next write that
    // grows it fail, as a full disk does.
    std::int64_t storedPageCount();

    static ClipboardItem textRecord(std::string text, double createdAt);
    // An image record whose file in "images" holds `bytes`; `withSize` false leaves the row
    // without a byte count, as the legacy import can.
    ClipboardItem seedImage(const ImageData& bytes, double createdAt, bool withSize = true);
    // The names of the files in the store's "images" folder, sorted.
    std::vector<std::string> imageFiles();
    // `size` bytes that start with a PNG signature and differ by `seed`.
    static ImageData pngBytes(std::size_t size, std::uint8_t seed);

    TempDir dir;
    FakeClock clock{Date{start + 100'000}};
    ManualExecutor executor{&clock};
    std::unique_ptr<HistoryStore> store;
    int inserts = 0;
    // Closes the store and every connection of the fixture's own: a fixture whose disk layer
    // goes before this one calls it first, since the last close writes through that layer.
    void closeConnections() {
        store.reset();
        file_.reset();
    }
    // The texts of the notices told since openWatchedStore.
    std::vector<std::string> notices;

private:
    SQLiteHistoryDatabase& file();
    std::unique_ptr<SQLiteHistoryDatabase> file_;
};

std::vector<std::string> textsOf(const std::vector<ClipboardItem>& records);
// A history file's page count, read on a connection of its own: a page limit of that many makes
// the next write that grows the file fail, as on a full disk.
std::int64_t pageCountOf(const std::filesystem::path& file);

} // namespace tandle::test
