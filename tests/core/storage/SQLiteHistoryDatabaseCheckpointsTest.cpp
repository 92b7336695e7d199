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

// While a copy of many files writes in the background, its commits must not copy the log into
// the file while the program's reads wait for them: a connection apart does it.
TEST_F(HistoryDatabaseTest, CheckpointsApartLeaveTheLogToAConnectionOfItsOwn) {
    db->setCheckpointsApart(true);
    EXPECT_FALSE(db->checkpointApart()); // nothing worth copying yet
    const auto empty = std::filesystem::file_size(file);

    ASSERT_TRUE(db->insertBatch(logFillingRows(1)));
    EXPECT_EQ(std::filesystem::file_size(file), empty);

    EXPECT_TRUE(db->checkpointApart());
    const auto copied = std::filesystem::file_size(file);
    EXPECT_GT(copied, empty);
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items;"), "1500");
    EXPECT_FALSE(db->checkpointApart()); // all of it was copied

    // Back as before: a commit copies a long log itself.
    db->setCheckpointsApart(false);
    ASSERT_TRUE(db->insertBatch(logFillingRows(5000)));
    EXPECT_GT(std::filesystem::file_size(file), copied);
}
