#include "tests/core/storage/HistoryFixture.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace tandle;
using namespace tandle::test;

namespace {

// Rows whose commit leaves the log past the 1,000 pages at which SQLite copies it into the
// file: 1,500 texts of 3 KB, of letters that seldom repeat a trigram (the index holds a value
// without its repeats).
std::vector<ClipboardItem> logFillingRows(double firstDate) {
    std::vector<ClipboardItem> rows;
    std::uint32_t state = static_cast<std::uint32_t>(firstDate);
    for (int i = 0; i < 1500; ++i) {
        std::string letters(3000, ' ');
        for (auto& letter : letters) {
            state = state * 1664525u + 1013904223u;
            letter = static_cast<char>('a' + (state >> 16) % 26);
        }
        rows.push_back(textItem(std::to_string(i) + " " + letters + " строка", firstDate + i));
    }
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

// A copy apart takes the log as it found it when it looked: frames the writer commits while the
// copy is on its way may come after that look, and are left for the next copy to take rather
// than forgotten until some later commit.
TEST_F(HistoryDatabaseTest, FramesCommittedWhileTheLogIsCopiedApartAreLeftForTheNextCopy) {
    std::vector<std::function<void()>> apart;
    db->copyLogApart([&apart](std::function<void()> task) { apart.push_back(std::move(task)); });
    ASSERT_TRUE(runUpkeep(*db));
    const auto rows = logFillingRows(1);
    ASSERT_TRUE(db->insertBatch(rows));
    ASSERT_TRUE(runUpkeep(*db));
    ASSERT_EQ(apart.size(), 1u);

    // The writer commits while the copy is on its way (a star: nothing for the search index).
    ASSERT_TRUE(db->toggleFavorite(rows.front().id, true));
    apart.front()();
    apart.clear();
    ASSERT_TRUE(runUpkeep(*db));
    ASSERT_EQ(apart.size(), 1u) << "the frames committed during the copy were forgotten";

    // Taken whole by this one, with no commit beside it: nothing more to copy.
    apart.front()();
    apart.clear();
    ASSERT_TRUE(runUpkeep(*db));
    EXPECT_TRUE(apart.empty());
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items WHERE is_favorite = 1;"), "1");
}

// A build of the search index commits slice after slice for as long as it runs (a million rows:
// a minute): the log is copied into the file once past its usual size, so that it starts over
// instead of growing with the whole build, on the writer's connection or apart beside the build.
class LogDuringBuild : public HistoryDatabaseTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LogDuringBuild, StaysNearItsUsualSize) {
    const bool apart = GetParam();
    std::vector<std::function<void()>> copies;
    if (apart)
        db->copyLogApart([&copies](std::function<void()> task) { copies.push_back(task); });
    std::vector<ClipboardItem> rows;
    for (int i = 0; i < 20'000; ++i)
        rows.push_back(textItem("row " + std::to_string(i) + " lorem " + std::to_string(i * 7919) +
                                    " ipsum " + std::to_string(i * 104729) + " dolor sit amet " +
                                    std::string(1 + i % 80, 'a' + i % 26),
                                i));
    ASSERT_TRUE(db->insertBatch(rows));
    // The insertion's own frames copied: what follows is the build's alone.
    RawSqlite(file).exec("PRAGMA wal_checkpoint(TRUNCATE);");
    const auto log = file.string() + "-wal";
    std::error_code error;
    ASSERT_EQ(std::filesystem::file_size(log, error), 0u);

    std::uintmax_t peak = 0;
    int copiesRun = 0;
    for (int slices = 0; slices < 100'000; ++slices) {
        const auto slice = db->runUpkeepSlice();
        ASSERT_FALSE(slice.failed);
        peak = std::max(peak, std::filesystem::file_size(log, error));
        // A copy handed over runs beside the next slice, on a background thread.
        ASSERT_LE(copies.size(), 1u);
        for (auto& task : copies) {
            task();
            ++copiesRun;
        }
        copies.clear();
        if (!slice.more)
            break;
    }
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items_search_pending;"), "0");
    EXPECT_EQ(search("row 19999 lorem").size(), 1u);
    // SQLite's usual size is 1,000 pages of 4 KB: twice that, with room for a slice's frames.
    EXPECT_LT(peak, 8'000'000u);
    if (apart) {
        EXPECT_GT(copiesRun, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, LogDuringBuild, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "apart" : "on_the_writers_connection");
});

// The close folds the log into the file whatever its length, as SQLite does: a copy of megabytes
// just written is in the file itself once it is closed, so the file copied alone (a backup of it,
// a copy of the folder without the log) holds every copy, and no log is left with content.
struct LogAtTheEndCase {
    const char* name;
    int texts;
    std::size_t bytes;
};

void PrintTo(const LogAtTheEndCase& c, std::ostream* out) {
    *out << c.name;
}

class LogAtTheEnd : public HistoryDatabaseTest,
                    public ::testing::WithParamInterface<LogAtTheEndCase> {};

TEST_P(LogAtTheEnd, IsFoldedIntoTheFileWhateverItsLength) {
    const auto& param = GetParam();
    const auto log = std::filesystem::path(file.string() + "-wal");
    ASSERT_TRUE(runUpkeep(*db));
    std::vector<ClipboardItem> copies;
    for (int i = 0; i < param.texts; ++i) {
        std::string text(param.bytes, static_cast<char>('a' + i));
        text += " · копия " + std::to_string(i);
        copies.push_back(textItem(text, 100 + i));
        ASSERT_TRUE(db->insert(copies.back()));
    }
    db->close();

    std::error_code error;
    const auto logAfter = std::filesystem::file_size(log, error);
    EXPECT_TRUE(error || logAfter == 0) << "a log was left: " << logAfter;

    TempDir elsewhere;
    const auto alone = elsewhere / "history.sqlite3";
    std::filesystem::copy_file(file, alone);
    RawSqlite copied(alone);
    EXPECT_EQ(copied.scalar("SELECT count(*) FROM items;"), std::to_string(copies.size()));
    for (const auto& copy : copies) {
        const auto stored =
            copied.column("SELECT text FROM items WHERE id = '" + copy.id.toString() + "';");
        ASSERT_EQ(stored.size(), 1u) << "missing from the file alone: " << copy.id.toString();
        EXPECT_TRUE(stored.front() == copy.text) << "the file alone holds another text";
    }
}

INSTANTIATE_TEST_SUITE_P(Close, LogAtTheEnd,
                         ::testing::Values(LogAtTheEndCase{"aCopyOfMegabytes", 1, 6'000'000},
                                           LogAtTheEndCase{"aFewShortCopies", 3, 200}),
                         [](const auto& info) { return std::string(info.param.name); });
