#include "tests/core/storage/HistoryFixture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace tandle;
using namespace tandle::test;

namespace {

// Rows whose commit leaves the log past the 1,000 pages at which SQLite copies it into the
// file: 1,500 texts of 3 KB.
std::vector<ClipboardItem> logFillingRows(double firstDate) {
    std::vector<ClipboardItem> rows;
    for (int i = 0; i < 1500; ++i)
        rows.push_back(textItem(
            std::to_string(i) + " " + std::string(3000, 'a' + i % 26) + " строка", firstDate + i));
    return rows;
}

} // namespace

// The writer's commits leave the log as it is: copying it into the file is the upkeep's, between
// changes, not a change's (which would keep the changes after it waiting meanwhile).
TEST_F(HistoryDatabaseTest, TheUpkeepCopiesTheLogIntoTheFileNotTheCommits) {
    ASSERT_TRUE(runUpkeep(*db));
    const auto empty = std::filesystem::file_size(file);

    ASSERT_TRUE(db->insertBatch(logFillingRows(1)));
    ASSERT_TRUE(db->insertBatch(logFillingRows(5000)));
    EXPECT_EQ(std::filesystem::file_size(file), empty);

    ASSERT_TRUE(runUpkeep(*db));
    EXPECT_GT(std::filesystem::file_size(file), empty);
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items;"), "3000");
}

// With a background thread to copy it, the upkeep hands the log over to it instead of copying it
// on the writer's thread, one copy at a time; the copy taken over after the file is closed
// leaves it alone.
TEST_F(HistoryDatabaseTest, TheUpkeepHandsTheLogCopyToABackgroundThread) {
    std::vector<std::function<void()>> apart;
    db->copyLogApart([&apart](std::function<void()> task) { apart.push_back(std::move(task)); });
    ASSERT_TRUE(runUpkeep(*db));
    const auto empty = std::filesystem::file_size(file);

    ASSERT_TRUE(db->insertBatch(logFillingRows(1)));
    ASSERT_TRUE(runUpkeep(*db));
    ASSERT_TRUE(db->insertBatch(logFillingRows(5000)));
    ASSERT_TRUE(runUpkeep(*db));
    EXPECT_EQ(std::filesystem::file_size(file), empty) << "copied on the writer's thread";
    ASSERT_EQ(apart.size(), 1u) << "one copy at a time";

    apart.front()();
    EXPECT_GT(std::filesystem::file_size(file), empty);
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items;"), "3000");

    // The next one, taken over when the file is closed already.
    apart.clear();
    ASSERT_TRUE(db->insertBatch(logFillingRows(9000)));
    ASSERT_TRUE(runUpkeep(*db));
    ASSERT_EQ(apart.size(), 1u);
    const auto copiedOnce = std::filesystem::file_size(file);
    db->close();
    const auto closed = std::filesystem::file_size(file);
    EXPECT_GT(closed, copiedOnce) << "the close copies the log itself";
    apart.front()();
    EXPECT_EQ(std::filesystem::file_size(file), closed);
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items;"), "4500");
}
