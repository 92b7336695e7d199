// The plans SQLite picks for the statements a large history makes slow: the text lookup and the
// category pages. SQLite plans without statistics here, so a small file plans as a large one.
#include "core/storage/HistorySql.h"
#include "core/storage/SearchIndex.h"
#include "tests/core/storage/HistoryFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <utility>

using namespace tandle;
using namespace tandle::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(HistoryDatabaseTest, TextLookupSeeksThePrefixIndex) {
    RawSqlite raw(file);
    const auto plan = raw.plan(std::string("SELECT i.rowid") + historySql::fetchTextCandidates);
    EXPECT_THAT(plan, HasSubstr("SEARCH i USING INDEX idx_items_text_prefix (<expr>=?)"));
    const auto row =
        raw.plan(std::string("SELECT ") + historySql::itemColumns + historySql::fetchTextRow);
    EXPECT_THAT(row, HasSubstr("SEARCH i USING INTEGER PRIMARY KEY (rowid=?)"));
}

// A long row is listed from its rowid and id alone, both stored before its text; every column it
// lists, and every filter, comes from the listing index.
TEST_F(HistoryDatabaseTest, ALongRowIsListedFromTheListingIndexAlone) {
    RawSqlite raw(file);
    const auto cursor = textItem("cursor", 5);
    const auto tag = Uuid::generate();
    for (const auto& query :
         {historySql::listedRowQuery(std::nullopt, std::nullopt, ItemCategory::all, std::nullopt,
                                     std::nullopt, true),
          historySql::listedRowQuery("org.example.App", tag, ItemCategory::favorites, cursor,
                                     std::nullopt, true),
          historySql::listedRowQuery(std::nullopt, std::nullopt, ItemCategory::images, std::nullopt,
                                     cursor, true)}) {
        const auto plan = raw.plan(query.sql);
        EXPECT_THAT(plan, HasSubstr("SEARCH r USING INTEGER PRIMARY KEY (rowid=?)")) << query.sql;
        EXPECT_THAT(plan, HasSubstr("SEARCH l USING COVERING INDEX idx_items_listing (id=?"))
            << query.sql;
    }
}

class CategoryPagePlan : public HistoryDatabaseTest,
                         public ::testing::WithParamInterface<ItemCategory> {};

TEST_P(CategoryPagePlan, WalksTheDateIndexWithoutSortingOnFirstAndLaterPages) {
    RawSqlite raw(file);
    const auto cursor = textItem("cursor", 5);
    for (const auto& [older, newer] :
         {std::pair<std::optional<ClipboardItem>, std::optional<ClipboardItem>>{},
          {cursor, std::nullopt},
          {std::nullopt, cursor}}) {
        const auto query =
            historySql::pageQuery(30, std::nullopt, std::nullopt, GetParam(), "", older, newer);
        const auto plan = raw.plan(query.sql);
        EXPECT_THAT(plan, HasSubstr("USING INDEX idx_items_created_")) << query.sql;
        EXPECT_THAT(plan, Not(HasSubstr("TEMP B-TREE"))) << query.sql;
    }
}

INSTANTIATE_TEST_SUITE_P(Categories, CategoryPagePlan,
                         ::testing::Values(ItemCategory::favorites, ItemCategory::images,
                                           ItemCategory::files, ItemCategory::tags),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

TEST_F(HistoryDatabaseTest, CategoryPagesComeNewestFirstAndPageOnPastTheCursor) {
    std::vector<ClipboardItem> images, all;
    for (double at : {9.0, 8.0, 8.0, 8.0, 6.0, 3.0}) {
        images.push_back(imageItem("i.png", 1, at));
        all.push_back(images.back());
        all.push_back(textItem("between", at)); // same times, other kind
    }
    ASSERT_TRUE(db->insertBatch(all));
    std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
        return std::pair(a.createdAt.secondsSince1970, a.id.toString()) >
               std::pair(b.createdAt.secondsSince1970, b.id.toString());
    });
    auto pageOf = [&](std::optional<ClipboardItem> older, std::optional<ClipboardItem> newer) {
        return idsOf(
            db->fetchPage(3, std::nullopt, std::nullopt, ItemCategory::images, "", older, newer));
    };

    EXPECT_THAT(pageOf(std::nullopt, std::nullopt),
                ElementsAre(images[0].id, images[1].id, images[2].id));
    EXPECT_THAT(pageOf(images[2], std::nullopt),
                ElementsAre(images[3].id, images[4].id, images[5].id));
    EXPECT_THAT(pageOf(std::nullopt, images[5]),
                ElementsAre(images[2].id, images[3].id, images[4].id));
}

// A search first walks the newest rows past the cursor in page order, between the cursor and the
// row that ends them, so a common query stops at its page and a rare one at that row.
TEST_F(HistoryDatabaseTest, SearchWalksTheNewestRowsInDateOrderBetweenItsEnds) {
    RawSqlite raw(file);
    const auto cursor = textItem("cursor", 5);
    for (const auto& [older, newer] :
         {std::pair<std::optional<ClipboardItem>, std::optional<ClipboardItem>>{},
          {cursor, std::nullopt},
          {std::nullopt, cursor}}) {
        const auto end = historySql::recentEndQuery(older, newer, searchIndex::recentRowBudget);
        EXPECT_THAT(raw.plan(end.sql), Not(HasSubstr("TEMP B-TREE"))) << end.sql;
        const auto query = historySql::pageQuery(30, std::nullopt, std::nullopt, ItemCategory::all,
                                                 "ab", older, newer, historySql::SearchRows::recent,
                                                 historySql::RowKey{5, "id"});
        const auto plan = raw.plan(query.sql);
        EXPECT_THAT(plan, HasSubstr("SEARCH i USING INDEX idx_items_created_")) << query.sql;
        EXPECT_THAT(plan, Not(HasSubstr("TEMP B-TREE"))) << query.sql;
        // An application or a tag filters the rows walked: their indexes would give every row
        // of theirs to test and sort.
        for (const auto& [app, tag] :
             {std::pair<std::optional<std::string>, std::optional<Uuid>>{"org.example", {}},
              {std::nullopt, Uuid::generate()}}) {
            const auto filtered =
                historySql::pageQuery(30, app, tag, ItemCategory::all, "ab", older, newer,
                                      historySql::SearchRows::recent, historySql::RowKey{5, "id"});
            const auto filteredPlan = raw.plan(filtered.sql);
            EXPECT_THAT(filteredPlan, HasSubstr("SEARCH i USING INDEX idx_items_created_"))
                << filtered.sql;
            EXPECT_THAT(filteredPlan, Not(HasSubstr("TEMP B-TREE"))) << filtered.sql;
        }
        // The walk among the index's rows: from the cursor in date order, stopping at its page.
        const auto walk = historySql::pageQuery(30, std::nullopt, std::nullopt, ItemCategory::all,
                                                "ab", older, newer, historySql::SearchRows::walk);
        const auto walkPlan = raw.plan(walk.sql);
        EXPECT_THAT(walkPlan, HasSubstr(older || newer ? "SEARCH i USING INDEX idx_items_created_"
                                                       : "SCAN i USING INDEX idx_items_created_"))
            << walk.sql;
        EXPECT_THAT(walkPlan, Not(HasSubstr("TEMP B-TREE"))) << walk.sql;
        // The index's rows read before: listed from the bound set, each row sought by rowid.
        const auto offered =
            historySql::pageQuery(30, std::nullopt, std::nullopt, ItemCategory::all, "ab", older,
                                  newer, historySql::SearchRows::offered);
        const auto offeredPlan = raw.plan(offered.sql);
        EXPECT_THAT(offeredPlan, HasSubstr("VIRTUAL TABLE")) << offered.sql;
        EXPECT_THAT(offeredPlan, HasSubstr("SEARCH i USING INTEGER PRIMARY KEY (rowid=?)"))
            << offeredPlan;
    }
}

// The rows a view's filters keep are read from the filters' own indexes alone.
TEST_F(HistoryDatabaseTest, FilteredRowsAreReadFromTheFiltersIndexes) {
    RawSqlite raw(file);
    for (const auto category :
         {ItemCategory::favorites, ItemCategory::images, ItemCategory::files, ItemCategory::tags}) {
        const auto query = historySql::filterRowsQuery(std::nullopt, std::nullopt, category);
        const auto plan = raw.plan(query.sql);
        EXPECT_THAT(plan, HasSubstr("COVERING INDEX")) << query.sql;
        EXPECT_THAT(plan, Not(HasSubstr("SCAN items\n"))) << query.sql;
    }
    const auto both =
        historySql::filterRowsQuery("org.example", Uuid::generate(), ItemCategory::favorites);
    EXPECT_THAT(both.sql, HasSubstr("INTERSECT"));
    EXPECT_THAT(raw.plan(both.sql), Not(HasSubstr("SCAN items\n"))) << both.sql;
    EXPECT_EQ(historySql::filterRowsQuery(std::string(), std::nullopt, ItemCategory::all).sql, "");
}

// Where the first long row lies in a page's order is read from the date index's entries alone
// (a covering scan): a row's columns past its text are reached only through the whole text, so
// a 50 MB row would be read through on the main thread. A category of a kind reads only the kind,
// which the row keeps before its text.
TEST_F(HistoryDatabaseTest, FirstLongRowIsFoundThroughTheDateIndexAlone) {
    RawSqlite raw(file);
    const auto cursor = textItem("cursor", 5);
    const historySql::RowKey last{3, cursor.id.toString()};
    for (const auto& [older, newer] :
         {std::pair<std::optional<ClipboardItem>, std::optional<ClipboardItem>>{},
          {cursor, std::nullopt},
          {std::nullopt, cursor}}) {
        for (const auto category :
             {ItemCategory::all, ItemCategory::favorites, ItemCategory::tags}) {
            const auto query = historySql::firstRowQuery(category, older, newer, last);
            const auto plan = raw.plan(query.sql);
            EXPECT_THAT(plan, HasSubstr("USING COVERING INDEX idx_items_created_")) << query.sql;
            EXPECT_THAT(plan, Not(HasSubstr("TEMP B-TREE"))) << query.sql;
        }
        const auto files = historySql::firstRowQuery(ItemCategory::files, older, newer);
        const auto plan = raw.plan(files.sql);
        EXPECT_THAT(plan, HasSubstr("USING INDEX idx_items_created_")) << files.sql;
        EXPECT_THAT(plan, Not(HasSubstr("TEMP B-TREE"))) << files.sql;
    }
}
