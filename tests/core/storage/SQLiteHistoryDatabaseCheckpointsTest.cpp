#include "tests/core/storage/HistoryFixture.h"

#include <filesystem>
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
