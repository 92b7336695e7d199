// The search index is what SQLite itself builds for the tables it declares: SQLite's own check of
// it, run by a plain sqlite3 that has none of the program's functions or tokenizers, finds it
// sound, whatever repeats in the values, for a history made now and for one whose index an
// earlier version built (that index is made anew once, quietly).
#include "core/storage/IntegrityCheck.h"
#include "core/storage/SearchIndex.h"
#include "tests/core/storage/HistoryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef TANDLE_TEST_DATA_DIR
#error "TANDLE_TEST_DATA_DIR names the folder of the tests' data files"
#endif

namespace tandle::test {
namespace {

using ::testing::ElementsAre;

// Values whose trigrams repeat, ASCII and not, in every column the index holds.
ClipboardItem repeatingItem(const std::string& value, double createdAt) {
    ClipboardItem item = textItem(value + " " + value, createdAt);
    item.ocrText = value + value + value;
    item.fileName = value + "." + value;
    item.filePath = "/" + value + "/" + value + "/" + value;
    item.sourceAppName = value + " " + value;
    return item;
}

const std::vector<std::string> repeatingValues = {
    "hello hello", "ßßß straße", "日本語日本語", "🎉🎉🎉🎉 🎉🎉", "aaaaaaaaaa", "AbAbAbAb", "x",
};

// What a plain sqlite3 shell (no function or tokenizer of the program) says of the index's
// tables and of the whole file: the exit code and output of each check, joined.
std::string plainChecks(const std::filesystem::path& file) {
    std::string said;
    for (const char* sql : {
             "INSERT INTO items_search(items_search) VALUES('integrity-check');",
             "INSERT INTO items_search_pieces(items_search_pieces) VALUES('integrity-check');",
             "PRAGMA integrity_check;",
         }) {
        std::string output;
        const int code = sqliteShell(file, sql, output);
        said += std::to_string(code) + ":" + output;
    }
    return said;
}

class SearchIndexPlainSqliteTest : public HistoryDatabaseTest {
protected:
    void addRepeatingRows() {
        std::vector<ClipboardItem> rows;
        double at = 100;
        for (const auto& value : repeatingValues)
            rows.push_back(repeatingItem(value, at++));
        // A value longer than the index holds with its row: its pieces go to a table of their own.
        std::string log;
        while (log.size() < 3 * searchIndex::indexedValueBytes)
            log += "12:00:01 INFO request handled in 12 ms ✓ größe 東京\n";
        rows.push_back(textItem(log, at++));
        ASSERT_TRUE(db->insertBatch(rows));
        buildSearchIndex(*db);
    }
};

TEST_F(SearchIndexPlainSqliteTest, IndexOfRepeatingValuesPassesSqlitesOwnCheck) {
    addRepeatingRows();
    ASSERT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items_search_pending;"), "0");
    ASSERT_NE(RawSqlite(file).scalar("SELECT count(*) FROM items_search_piece_at;"), "0");
    EXPECT_EQ(plainChecks(file), "0:0:0:ok\n");
    // A row taken out by the program is taken out as SQLite would.
    const auto rows = page(100);
    ASSERT_FALSE(rows.empty());
    db->deleteItem(rows.back().id);
    db->deleteItem(rows.front().id);
    buildSearchIndex(*db);
    EXPECT_EQ(plainChecks(file), "0:0:0:ok\n");
    // Rows changed by the plain shell are indexed by the program as SQLite indexes them.
    std::string output;
    ASSERT_EQ(sqliteShell(file,
                          "UPDATE items SET text = text || ' ' || text;"
                          "DELETE FROM items WHERE created_at = 103;",
                          output),
              0)
        << output;
    db->close();
    ASSERT_FALSE(db->open().has_value());
    buildSearchIndex(*db);
    EXPECT_EQ(plainChecks(file), "0:0:0:ok\n");
    EXPECT_THAT(idsOf(search("ßß straße ßßß")), ElementsAre(rows[rows.size() - 2].id));
}

TEST_F(SearchIndexPlainSqliteTest, IndexOfAnEarlierVersionIsMadeAnewOnceAndThenPassesTheCheck) {
    db->close();
    // A history the previous version wrote and left open (its index holds each trigram of a
    // value once in its counts), with no record of its last session: as after a crash.
    std::filesystem::copy_file(std::filesystem::path(TANDLE_TEST_DATA_DIR) /
                                   "history-index-each-trigram-once.sqlite3",
                               file, std::filesystem::copy_options::overwrite_existing);
    std::string output;
    ASSERT_NE(sqliteShell(file, "INSERT INTO items_search(items_search) VALUES('integrity-check');",
                          output),
              0)
        << "the fixture no longer holds the earlier index";

    const auto schemaWritten = [&] { return RawSqlite(file).scalar("PRAGMA schema_version;"); };
    const auto earlierSchema = schemaWritten();
    ASSERT_FALSE(db->open().has_value());
    EXPECT_FALSE(db->recovery().has_value());
    EXPECT_NE(schemaWritten(), earlierSchema);
    buildSearchIndex(*db);
    EXPECT_EQ(plainChecks(file), "0:0:0:ok\n");
    EXPECT_EQ(IntegrityCheck(file).run(), IntegrityResult::passed);
    ASSERT_EQ(page(100).size(), repeatingValues.size());
    EXPECT_EQ(search("日本語日本").size(), 1u);
    EXPECT_EQ(search("🎉 🎉").size(), 1u);

    // Made anew once: the next opening keeps it as it is.
    db->close();
    const auto madeSchema = schemaWritten();
    ASSERT_FALSE(db->open().has_value());
    EXPECT_EQ(schemaWritten(), madeSchema);
    compareSearchIndex(*db);
    EXPECT_FALSE(db->searchIndexBuildOwed());
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_FALSE(db->recovery().has_value());
}

} // namespace
} // namespace tandle::test
