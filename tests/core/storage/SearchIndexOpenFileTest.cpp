#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "tests/core/storage/HistoryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using SearchIndexOpenFileTest = HistoryDatabaseTest;

// Rows past those a search compares among the newest, so that the index is asked.
void addOlderRows(SQLiteHistoryDatabase& db, int count) {
    std::vector<ClipboardItem> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(textItem("older row " + std::to_string(i), -1 - i));
    ASSERT_TRUE(db.insertBatch(rows));
}

// A user purging a secret by hand, a backup script adding rows: while the program is stopped,
// the shell inserts, edits and deletes rows, and the program finds them as they now are.
TEST_F(SearchIndexOpenFileTest, RowsChangedWithTheSqliteShellAreFoundAfterOpening) {
    addOlderRows(*db, 1500);
    const auto edited = textItem("draft of the letter", 10);
    const auto purged = textItem("password hunter2 secret", 11);
    ASSERT_TRUE(db->insertBatch({edited, purged, textItem("kept note", 12)}));
    db->close();

    std::string said;
    ASSERT_EQ(sqliteShell(file,
                          "INSERT INTO items (id, kind, text, created_at, source_app_name) VALUES "
                          "('11111111-2222-3333-4444-555555555555', 'text', 'Added by Hand ⌀', "
                          "20, 'Shell');\n"
                          "UPDATE items SET text = 'final Letter ӝ' WHERE id = '" +
                              edited.id.toString() + "';\n" +
                              "DELETE FROM items WHERE text LIKE '%hunter2%';",
                          said),
              0)
        << said;

    ASSERT_FALSE(db->open().has_value());
    ASSERT_TRUE(db->hasSearchIndex());
    EXPECT_THAT(idsOf(search("added by hand")),
                ElementsAre(Uuid::parse("11111111-2222-3333-4444-555555555555").value()));
    EXPECT_THAT(idsOf(search("⌀")), ::testing::SizeIs(1));
    EXPECT_THAT(idsOf(search("FINAL LETTER")), ElementsAre(edited.id));
    EXPECT_THAT(idsOf(search("Ӝ")), ElementsAre(edited.id));
    EXPECT_THAT(search("draft"), IsEmpty());
    EXPECT_THAT(search("hunter2"), IsEmpty());
    EXPECT_EQ(search("kept note").size(), 1u);
    db->close();
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search;"), "1503");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search_pending;"), "0");
}

// The same while the program runs: the next search indexes what the shell changed.
TEST_F(SearchIndexOpenFileTest, RowsChangedWithTheSqliteShellWhileOpenAreFoundByTheNextSearch) {
    addOlderRows(*db, 1500);
    const auto purged = textItem("card 4111 1111", 11);
    ASSERT_TRUE(db->insert(purged));
    EXPECT_EQ(search("4111").size(), 1u);

    std::string said;
    ASSERT_EQ(sqliteShell(file,
                          "DELETE FROM items WHERE id = '" + purged.id.toString() + "';\n" +
                              "INSERT INTO items (id, kind, text, created_at) VALUES "
                              "('11111111-2222-3333-4444-555555555555', 'text', 'from a script', "
                              "30);",
                          said),
              0)
        << said;
    EXPECT_THAT(search("4111"), IsEmpty());
    EXPECT_EQ(search("script").size(), 1u);
    EXPECT_TRUE(db->hasSearchIndex());
}

// The file as the version before left it: triggers that wrote the index through tandle_fold.
// Opening drops them and keeps the index they kept, and the file is then open to other tools.
TEST_F(SearchIndexOpenFileTest, TriggersCallingOurFunctionAreReplacedAndTheirIndexKept) {
    addOlderRows(*db, 1500);
    ASSERT_TRUE(db->insertBatch({textItem("kept through the change", 5)})); // indexed with it
    db->close();
    {
        RawSqlite raw(file);
        for (const char* change : {"insert", "delete", "update"})
            raw.exec(std::string("DROP TRIGGER items_search_list_") + change + ";");
        raw.exec("DROP TABLE items_search_pending;");
        std::string values;
        for (const char* column : {"text", "ocr_text", "file_name", "file_path", "source_app_name"})
            values += std::string(values.empty() ? "" : ", ") + "tandle_fold(new." + column +
                      ") || char(1, 1)";
        const std::string columns =
            "(rowid, text, ocr_text, file_name, file_path, source_app_name)";
        raw.exec("CREATE TRIGGER items_search_insert AFTER INSERT ON items BEGIN\n"
                 "  DELETE FROM items_search WHERE rowid = new.rowid;\n"
                 "  INSERT INTO items_search " +
                 columns + "\n  VALUES (new.rowid, " + values + ");\nEND");
        raw.exec("CREATE TRIGGER items_search_delete AFTER DELETE ON items BEGIN\n"
                 "  DELETE FROM items_search WHERE rowid = old.rowid;\nEND");
        raw.exec("CREATE TRIGGER items_search_update\nAFTER UPDATE OF text, ocr_text, file_name, "
                 "file_path, source_app_name ON items BEGIN\n"
                 "  DELETE FROM items_search WHERE rowid = old.rowid;\n"
                 "  INSERT INTO items_search " +
                 columns + "\n  VALUES (new.rowid, " + values + ");\nEND");
        // A row only the kept index holds: gone if the index were made again.
        raw.exec("INSERT INTO items_search " + columns +
                 " VALUES (999999, 'marker', NULL, NULL, NULL, NULL);");
    }
    const std::string added = "INSERT INTO items (id, kind, text, created_at) VALUES "
                              "('11111111-2222-3333-4444-555555555555', 'text', 'by hand', 30);";
    std::string said;
    ASSERT_NE(sqliteShell(file, added, said), 0);
    EXPECT_THAT(said, ::testing::HasSubstr("no such function: tandle_fold"));

    ASSERT_FALSE(db->open().has_value());
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_EQ(search("kept through").size(), 1u);
    db->close();
    {
        RawSqlite raw(file);
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%tandle_%';"),
                  "0");
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search WHERE rowid = 999999;"), "1");
    }
    ASSERT_EQ(sqliteShell(file, "DELETE FROM items WHERE text LIKE 'kept%';\n" + added, said), 0)
        << said;
    ASSERT_FALSE(db->open().has_value());
    EXPECT_THAT(search("kept through"), IsEmpty());
    EXPECT_EQ(search("by hand").size(), 1u);
}

// Many rows and no index (the first start after an update): the opening does not index them.
// Searches compare every row meanwhile; a build on a connection apart indexes them while the
// program reads and writes, and the rows written during it are found through the index after.
TEST_F(SearchIndexOpenFileTest, MissingIndexIsBuiltApartWhileTheHistoryIsUsed) {
    const int rows = static_cast<int>(searchIndex::catchUpLimit.rows) + 1500;
    addOlderRows(*db, rows);
    db->close();
    {
        RawSqlite raw(file);
        raw.exec("DROP TABLE items_search;");
    }
    ASSERT_FALSE(db->open().has_value());
    EXPECT_FALSE(db->hasSearchIndex());
    EXPECT_TRUE(db->searchIndexBuildOwed());
    {
        RawSqlite raw(file);
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search;"), "0");
    }
    EXPECT_EQ(search("older row 123").size(), 11u); // 123 and 1230 to 1239
    EXPECT_EQ(page(5).size(), 5u);

    auto build = db->startSearchIndexBuild();
    bool complete = false;
    std::thread apart([&] { complete = build->run(); });
    std::vector<ClipboardItem> written;
    for (int i = 0; i < 20; ++i) {
        written.push_back(textItem("written during the build ꙮ" + std::to_string(i), 100 + i));
        EXPECT_TRUE(db->insert(written.back()));
        EXPECT_EQ(page(1).front().id, written.back().id);
    }
    EXPECT_TRUE(db->deleteItem(written.front().id));
    apart.join();
    ASSERT_TRUE(complete);
    db->searchIndexBuilt(build, complete);
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_FALSE(db->searchIndexBuildOwed());

    EXPECT_EQ(search("written during the build").size(), 19u);
    EXPECT_EQ(search("ꙮ").size(), 19u);
    EXPECT_EQ(search("older row 123").size(), 11u);
    db->close();
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search;"), std::to_string(rows + 19));
}

// Closing the history stops a build; it is owed again at the next opening.
TEST_F(SearchIndexOpenFileTest, BuildStoppedByClosingIsOwedAgain) {
    addOlderRows(*db, static_cast<int>(searchIndex::catchUpLimit.rows) + 100);
    db->close();
    {
        RawSqlite raw(file);
        raw.exec("DROP TABLE items_search;");
    }
    ASSERT_FALSE(db->open().has_value());
    auto build = db->startSearchIndexBuild();
    db->close();
    EXPECT_FALSE(build->run());
    db->searchIndexBuilt(build, false);
    ASSERT_FALSE(db->open().has_value());
    EXPECT_FALSE(db->hasSearchIndex());
    EXPECT_TRUE(db->searchIndexBuildOwed());
}

} // namespace
} // namespace tandle::test
