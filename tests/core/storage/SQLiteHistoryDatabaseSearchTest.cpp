#include "core/support/Unicode.h"
#include "tests/core/storage/HistoryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using SearchIndexTest = HistoryDatabaseTest;

// What a search must find, worked out here without SQL: the folded query in one of the six
// folded values, newest first.
std::vector<Uuid> expectedIds(std::vector<ClipboardItem> items,
                              const std::map<Uuid, std::string>& tagNames,
                              const std::string& query) {
    const std::string needle = unicode::foldCase(unicode::trimWhiteSpace(query));
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.createdAt.secondsSince1970 != b.createdAt.secondsSince1970
                   ? a.createdAt.secondsSince1970 > b.createdAt.secondsSince1970
                   : a.id.toString() > b.id.toString();
    });
    std::vector<Uuid> ids;
    for (const auto& item : items) {
        std::string tagName;
        if (item.folderID && tagNames.contains(*item.folderID))
            tagName = tagNames.at(*item.folderID);
        const std::optional<std::string> values[] = {
            item.text, item.ocrText, item.fileName, item.filePath, item.sourceAppName, tagName};
        if (std::any_of(std::begin(values), std::end(values), [&](const auto& value) {
                return value && unicode::foldCase(*value).find(needle) != std::string::npos;
            }))
            ids.push_back(item.id);
    }
    return ids;
}

TEST_F(SearchIndexTest, FindsWhatTheExactComparisonFindsForEveryQuery) {
    const CustomTag tag{Uuid::generate(), "Проект ΣΟΦΟΣ", Date{1}};
    db->insertFolder(tag);
    std::vector<ClipboardItem> items;
    const char* texts[] = {
        "Дом у реки",   "σοφός λόγος",   "ÉTÉ INDIEN", "Straße 5", "İstanbul",
        "party 🎉 TIME", "שלום עולם",     "",           "ab",       "\"quoted\" AND OR NEAR",
        "KELVIN 5 K",   "tab\tand\nline"};
    double at = 100;
    for (const char* text : texts)
        items.push_back(textItem(text, at--));
    auto ocr = imageItem("scan.png", 10, at--);
    ocr.ocrText = "Rechnung ÜBER 42";
    items.push_back(ocr);
    auto file = fileItem("/home/ÅSA/Документы/Отчёт.PDF", at--);
    file.sourceAppName = "Файлы";
    items.push_back(file);
    auto tagged = textItem("untitled", at--);
    tagged.folderID = tag.id;
    items.push_back(tagged);
    ASSERT_TRUE(db->insertBatch(items));
    ASSERT_TRUE(db->hasSearchIndex());

    const char* queries[] = {"дом",     "ДОМ У",  "ΣΟΦΌΣ",     "σοφοσ",    "été",    "Été in",
                             "STRASSE", "STRAẞE", "straße",    "istanbul", "İSTAN",  "🎉 time",
                             "עולם",    "ab",     "a",         "\"quoted", "and or", "kelvin",
                             "\t",      "über 4", "отчёт.pdf", "åsa/д",    "файлы",  "проект σ",
                             "σοφος λ", "d\nl",   "zzz",       "ΣΟΦΟΣ"};
    const std::map<Uuid, std::string> tagNames{{tag.id, tag.name}};
    for (const char* query : queries)
        EXPECT_EQ(idsOf(search(query)), expectedIds(items, tagNames, query)) << query;
    // The table above must hold matches, or it shows nothing about the index.
    EXPECT_THAT(idsOf(search("ΣΟΦΌΣ")), ElementsAre(items[1].id));
    EXPECT_THAT(idsOf(search("σοφοσ")), ElementsAre(tagged.id)); // by its tag's name
    EXPECT_THAT(idsOf(search("STRASSE")), IsEmpty()); // simple folding keeps ß
}

TEST_F(SearchIndexTest, OlderFileGainsTheIndexWithEveryRowFound) {
    db.reset();
    std::filesystem::remove(file);
    {
        RawSqlite raw(file);
        raw.exec("CREATE TABLE items (id TEXT PRIMARY KEY, kind TEXT NOT NULL, text TEXT, "
                 "ocr_text TEXT, image_filename TEXT, file_path TEXT, file_name TEXT, "
                 "file_size INTEGER, created_at REAL NOT NULL, source_bundle_id TEXT, "
                 "source_app_name TEXT, original_path TEXT, is_favorite INTEGER NOT NULL "
                 "DEFAULT 0);");
        raw.exec("CREATE TABLE folders (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
                 "created_at REAL NOT NULL);");
        raw.exec("BEGIN;");
        for (int i = 0; i < 400; ++i)
            raw.exec("INSERT INTO items (id, kind, text, created_at) VALUES ('" +
                     Uuid::generate().toString() + "', 'text', 'Запись номер " +
                     std::to_string(1000 + i) + " end', " + std::to_string(i) + ");");
        raw.exec("COMMIT;");
    }
    db = std::make_unique<SQLiteHistoryDatabase>(file);
    ASSERT_FALSE(db->open().has_value());
    ASSERT_TRUE(db->hasSearchIndex());

    int found = 0;
    for (int i = 0; i < 400; ++i)
        found += search("ЗАПИСЬ НОМЕР " + std::to_string(1000 + i)).size() == 1 ? 1 : 0;
    EXPECT_EQ(found, 400);
    EXPECT_EQ(search("номер 1").size(), 100u);
    db->close();
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search;"), "400");
}

TEST_F(SearchIndexTest, EveryChangeOfARowReachesTheIndex) {
    auto text = textItem("first words", 5);
    auto image = imageItem("i.png", 1, 4);
    ASSERT_TRUE(db->insertBatch({text, image}));

    ASSERT_TRUE(db->updateText(text.id, "second words"));
    EXPECT_THAT(search("first"), IsEmpty());
    EXPECT_THAT(idsOf(search("SECOND")), ElementsAre(text.id));

    ASSERT_TRUE(db->updateOCRText(image.id, "Scanned Receipt"));
    EXPECT_THAT(idsOf(search("receipt")), ElementsAre(image.id));

    ASSERT_TRUE(db->promote(text.id, Date{9}, "com.example.mail", std::string("Почта")));
    EXPECT_THAT(idsOf(search("почта")), ElementsAre(text.id));

    // Written again under its id (INSERT OR REPLACE): one row, found once, by its new text.
    text.text = "third words";
    ASSERT_TRUE(db->insert(text));
    EXPECT_THAT(search("second"), IsEmpty());
    EXPECT_THAT(idsOf(search("third")), ElementsAre(text.id));

    ASSERT_TRUE(db->deleteItem(image.id));
    EXPECT_THAT(search("receipt"), IsEmpty());
    ASSERT_TRUE(db->clearAll());
    EXPECT_THAT(search("words"), IsEmpty());
    db->close();
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search;"), "0");
}

// More rows than a search compares among the newest before it asks the index.
TEST_F(SearchIndexTest, PagesOfCommonAndRareMatchesAcrossManyRows) {
    std::vector<ClipboardItem> items;
    for (int i = 0; i < 2000; ++i) {
        std::string text = "row " + std::to_string(i) + " common";
        if (i % 90 == 0)
            text += " Sparse"; // 23 rows, most of them older than the newest 1500
        if (i < 3)
            text += " oldest"; // only in the three oldest rows
        items.push_back(textItem(text, i));
    }
    ASSERT_TRUE(db->insertBatch(items));
    const std::map<Uuid, std::string> none;

    for (const char* query : {"sparse", "OLDEST", "common", "row 1999", "nothing"}) {
        auto expected = expectedIds(items, none, query);
        auto first = db->fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all, query,
                                   std::nullopt, std::nullopt);
        std::vector<Uuid> all = idsOf(first);
        if (first.size() == 30) {
            auto second = db->fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all, query,
                                        first.back(), std::nullopt);
            for (const auto& id : idsOf(second))
                all.push_back(id);
            // Read back towards the newest from the second page's first item.
            auto newer = db->fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all, query,
                                       std::nullopt, second.front());
            EXPECT_EQ(idsOf(newer), idsOf(first)) << query;
        }
        expected.resize(std::min<std::size_t>(expected.size(), all.size()));
        EXPECT_EQ(all, expected) << query;
        EXPECT_EQ(all.size(), std::min<std::size_t>(expectedIds(items, none, query).size(), 60))
            << query;
    }
}

} // namespace
} // namespace tandle::test
