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

// Rows older than those of a test, as many as a search walks through among the newest before it
// asks the index: the test's rows are then looked up through the index (a smaller history is
// simply compared whole). No query here finds their text.
constexpr int olderRowCount = 1500;
const char* const olderRowText = "ŋ";

std::vector<ClipboardItem> olderRows() {
    std::vector<ClipboardItem> rows;
    for (int i = 0; i < olderRowCount; ++i)
        rows.push_back(textItem(olderRowText, -1 - i));
    return rows;
}

// What the fixture's search returns of the expected rows: its first page of 100.
std::vector<Uuid> firstPage(std::vector<ClipboardItem> items,
                            const std::vector<ClipboardItem>& older,
                            const std::map<Uuid, std::string>& tagNames, const std::string& query) {
    items.insert(items.end(), older.begin(), older.end());
    auto ids = expectedIds(std::move(items), tagNames, query);
    ids.resize(std::min<std::size_t>(ids.size(), 100));
    return ids;
}

TEST_F(SearchIndexTest, FindsWhatTheExactComparisonFindsForEveryQuery) {
    const auto older = olderRows();
    ASSERT_TRUE(db->insertBatch(older));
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
        EXPECT_EQ(idsOf(search(query)), firstPage(items, older, tagNames, query)) << query;
    // The table above must hold matches, or it shows nothing about the index.
    EXPECT_THAT(idsOf(search("ΣΟΦΌΣ")), ElementsAre(items[1].id));
    EXPECT_THAT(idsOf(search("σοφοσ")), ElementsAre(tagged.id)); // by its tag's name
    EXPECT_THAT(idsOf(search("STRASSE")), IsEmpty());            // simple folding keeps ß
}

// Queries of one or two code points are narrowed by the trigrams that begin with them; a match
// in the last two code points of a value, or in a value too short for any trigram, must be found
// all the same, in every searched value.
TEST_F(SearchIndexTest, ShortQueriesFindWhatTheExactComparisonFinds) {
    const auto older = olderRows();
    ASSERT_TRUE(db->insertBatch(older));
    const CustomTag tag{Uuid::generate(), "Ω", Date{1}};
    db->insertFolder(tag);
    std::vector<ClipboardItem> items;
    const char* texts[] = {"x",        "Ж",        "ab",         "дом",      "ΣΟΦΟΣ",
                           "end in Ж", "ends .",   "東京タワー", "京",       "hi 🎉",
                           "👍🏽", "ok 👍",     "🇩🇪 flag",    "❤️",   "a1",
                           "99",       "tab\tkey", "§",          "  spaced", "MiXeD Case",
                           "שלום",     "مرحبا",    "K kelvin",   "",         "ς"};
    double at = 100;
    for (const char* text : texts)
        items.push_back(textItem(text, at--));
    auto ocr = imageItem("scan.png", 10, at--);
    ocr.ocrText = "Ю";
    items.push_back(ocr);
    auto shortName = fileItem("/data/long folder/Я", at--);
    shortName.fileName = "Я";
    items.push_back(shortName);
    auto longName = fileItem("/q/ЭЭ", at--);
    longName.fileName = "report.txt";
    items.push_back(longName);
    auto app = textItem("nothing here", at--);
    app.sourceAppName = "Ъ";
    items.push_back(app);
    auto app2 = textItem("nothing here", at--);
    app2.sourceAppName = "Mail Ы";
    items.push_back(app2);
    auto tagged = textItem("plain", at--);
    tagged.folderID = tag.id;
    items.push_back(tagged);
    ASSERT_TRUE(db->insertBatch(items));
    ASSERT_TRUE(db->hasSearchIndex());

    const char* queries[] = {
        "x", "X",  "ж",      "Ж",      "ab",   "b",       "a",  "ОМ", "м",        "σ",    "ΣΟ",
        "ς", "Σ",  "東京",   "京",     "タ",   "ー",      "🎉",  "👍",  "👍🏽", "🏽", "🇩🇪",
        "🇪", "❤",  "❤️", "\uFE0F", "1",    "a1",      "9",  "99", ".",        "s .",  " . ",
        "§", "ed", "d ",     "\tk",    "t\t",  "ם",       "ום", "ا",  "مر",       "k",    "K",
        "ю", "Я",  "я",      "эээ",    "ээ",   "э",       "ъ",  "ы",  "l ы",      "ω",    "Ω",
        "/", "/q", "я ",     "zq",     "\x01", "\x01\x01"};
    const std::map<Uuid, std::string> tagNames{{tag.id, tag.name}};
    for (const char* query : queries)
        EXPECT_EQ(idsOf(search(query)), firstPage(items, older, tagNames, query)) << query;
    // Matches that only the padding or a short value offers: the table must hold them.
    EXPECT_THAT(idsOf(search("ж")), ElementsAre(items[1].id, items[5].id));
    EXPECT_THAT(idsOf(search("ю")), ElementsAre(ocr.id));
    EXPECT_THAT(idsOf(search("ээ")), ElementsAre(longName.id));
    EXPECT_THAT(idsOf(search("Ы")), ElementsAre(app2.id));
    EXPECT_THAT(idsOf(search("ω")), ElementsAre(tagged.id));
    EXPECT_THAT(idsOf(search("🏽")), ElementsAre(items[10].id));
}

// The trigram tokenizer stops at a NUL: the index holds one as U+0001, so that the text after it
// is found in an older row as it is in the newest ones. The stored text keeps its NUL.
TEST_F(SearchIndexTest, TextAfterANulIsFoundInAnOlderRow) {
    ASSERT_TRUE(db->insertBatch(olderRows()));
    const std::string text = std::string("before") + '\0' + "after the nul ŧ";
    const auto item = textItem(text, -5000); // past the newest rows a search compares first
    ASSERT_TRUE(db->insert(item));
    ASSERT_TRUE(db->hasSearchIndex());
    for (const std::string& query :
         {std::string("after the nul"), std::string("AFTER THE NUL Ŧ"), std::string("ŧ"),
          std::string("before"), std::string("e") + '\0' + "a", std::string(1, '\0')})
        EXPECT_THAT(idsOf(search(query)), ElementsAre(item.id)) << query;
    EXPECT_EQ(db->fetchFullText(item.id), text);
}

// The tokenizer reads U+FFFE and U+FFFF as U+FFFD: the index holds them so, and a query of one
// or two code points asks for them so, or an older row holding them is never offered. The exact
// comparison still tells them apart.
TEST_F(SearchIndexTest, NoncharactersAreFoundInAnOlderRow) {
    ASSERT_TRUE(db->insertBatch(olderRows()));
    const auto both = textItem("x\uFFFF y\uFFFE z", -5000); // past the newest rows compared first
    const auto replacement = textItem("only \uFFFD here", -5001);
    ASSERT_TRUE(db->insertBatch({both, replacement}));
    ASSERT_TRUE(db->hasSearchIndex());
    for (const char* query : {"\uFFFF", "\uFFFE", "x\uFFFF", "\uFFFE ", "\uFFFF y\uFFFE"})
        EXPECT_THAT(idsOf(search(query)), ElementsAre(both.id)) << query;
    EXPECT_THAT(idsOf(search("\uFFFD")), ElementsAre(replacement.id));
    EXPECT_THAT(search("\uFFFF\uFFFE"), IsEmpty());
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
        for (int i = 0; i < olderRowCount; ++i)
            raw.exec("INSERT INTO items (id, kind, text, created_at) VALUES ('" +
                     Uuid::generate().toString() + "', 'text', '" + olderRowText + "', " +
                     std::to_string(-1 - i) + ");");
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
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search;"), "1900");
}

// The index as an earlier version made it: folded values without the padding, so a short query
// would miss a match in the last two code points of a value. Opening makes it again.
TEST_F(SearchIndexTest, IndexOfAnEarlierVersionIsMadeAgainAtOpening) {
    std::vector<ClipboardItem> items;
    for (int i = 0; i < 300; ++i)
        items.push_back(textItem("запись " + std::to_string(i) + " Ж", i));
    ASSERT_TRUE(db->insertBatch(items));
    ASSERT_TRUE(db->insertBatch(olderRows()));
    db->close();
    {
        RawSqlite raw(file);
        for (const char* change : {"insert", "delete", "update"})
            raw.exec(std::string("DROP TRIGGER items_search_list_") + change + ";");
        raw.exec("DROP TABLE items_search_pending;");
        raw.exec("CREATE TRIGGER items_search_delete AFTER DELETE ON items BEGIN DELETE FROM "
                 "items_search WHERE rowid = old.rowid; END;");
        const std::string values = "tandle_fold(new.text), tandle_fold(new.ocr_text), "
                                   "tandle_fold(new.file_name), tandle_fold(new.file_path), "
                                   "tandle_fold(new.source_app_name)";
        const std::string columns =
            "items_search (rowid, text, ocr_text, file_name, file_path, source_app_name)";
        raw.exec("CREATE TRIGGER items_search_insert AFTER INSERT ON items BEGIN DELETE FROM "
                 "items_search WHERE rowid = new.rowid; INSERT INTO " +
                 columns + " VALUES (new.rowid, " + values + "); END;");
        raw.exec("CREATE TRIGGER items_search_update AFTER UPDATE OF text, ocr_text, file_name, "
                 "file_path, source_app_name ON items BEGIN DELETE FROM items_search WHERE rowid "
                 "= old.rowid; INSERT INTO " +
                 columns + " VALUES (new.rowid, " + values + "); END;");
        raw.exec("DELETE FROM items_search;");
        raw.exec("INSERT INTO " + columns +
                 " SELECT rowid, tandle_fold(text), tandle_fold(ocr_text), tandle_fold(file_name), "
                 "tandle_fold(file_path), tandle_fold(source_app_name) FROM items;");
    }
    db = std::make_unique<SQLiteHistoryDatabase>(file);
    ASSERT_FALSE(db->open().has_value());
    ASSERT_TRUE(db->hasSearchIndex());

    EXPECT_EQ(search("ж").size(), 100u); // the first page of a search asked for 100
    auto added = textItem("new 😀", 1000);
    ASSERT_TRUE(db->insert(added));
    EXPECT_THAT(idsOf(search("😀")), ElementsAre(added.id));
    EXPECT_EQ(idsOf(search("4 ж")), expectedIds(items, {}, "4 ж"));
    db->close();
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items;"), "1801");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search;"), "1801");
}

// A file whose index is this version's is opened as it is: nothing in its schema is made again.
TEST_F(SearchIndexTest, CurrentIndexIsLeftAsItIsAtOpening) {
    ASSERT_TRUE(db->insert(textItem("kept", 1)));
    db->close();
    const auto schemaVersion = [&] {
        RawSqlite raw(file);
        return raw.scalar("PRAGMA schema_version;");
    };
    const auto before = schemaVersion();
    ASSERT_FALSE(db->open().has_value());
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_THAT(idsOf(search("p")), ::testing::SizeIs(1));
    db->close();
    EXPECT_EQ(schemaVersion(), before);
}

// A file where the index cannot be made (a table stands where one of its own must go) keeps every
// row, and every search compares every row as before.
TEST_F(SearchIndexTest, IndexThatCannotBeMadeLeavesSearchesComparingEveryRow) {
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
        raw.exec("CREATE TABLE items_search_idx (x);");
        for (int i = 0; i < 40; ++i)
            raw.exec("INSERT INTO items (id, kind, text, created_at) VALUES ('" +
                     Uuid::generate().toString() + "', 'text', 'Ж " + std::to_string(i) + "', " +
                     std::to_string(i) + ");");
    }
    db = std::make_unique<SQLiteHistoryDatabase>(file);
    ASSERT_FALSE(db->open().has_value());
    EXPECT_FALSE(db->hasSearchIndex());

    EXPECT_EQ(search("ж").size(), 40u);
    EXPECT_EQ(search("Ж 3").size(), 11u); // 3 and 30 to 39
    EXPECT_EQ(search("39").size(), 1u);
    db->close();
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items;"), "40");
}

TEST_F(SearchIndexTest, EveryChangeOfARowReachesTheIndex) {
    auto text = textItem("first words", 5);
    auto image = imageItem("i.png", 1, 4);
    ASSERT_TRUE(db->insertBatch(olderRows()));
    ASSERT_TRUE(db->insertBatch({text, image}));

    ASSERT_TRUE(db->updateText(text.id, "second words й"));
    EXPECT_THAT(search("first"), IsEmpty());
    EXPECT_THAT(idsOf(search("SECOND")), ElementsAre(text.id));
    EXPECT_THAT(idsOf(search("Й")), ElementsAre(text.id));

    ASSERT_TRUE(db->updateOCRText(image.id, "Scanned Receipt ю"));
    EXPECT_THAT(idsOf(search("receipt")), ElementsAre(image.id));
    EXPECT_THAT(idsOf(search("Ю")), ElementsAre(image.id));

    ClipboardItem moved = text;
    moved.createdAt = Date{9};
    moved.sourceBundleID = "com.example.mail";
    moved.sourceAppName = "Почта";
    ASSERT_TRUE(db->recordFiles({}, {moved}));
    EXPECT_THAT(idsOf(search("почта")), ElementsAre(text.id));
    EXPECT_THAT(idsOf(search("ТА")), ElementsAre(text.id));

    // Written again under its id (INSERT OR REPLACE): one row, found once, by its new text.
    text.text = "third words";
    ASSERT_TRUE(db->insert(text));
    EXPECT_THAT(search("second"), IsEmpty());
    EXPECT_THAT(idsOf(search("third")), ElementsAre(text.id));
    EXPECT_THAT(idsOf(search("rd")), ElementsAre(text.id));

    ASSERT_TRUE(db->deleteItem(image.id));
    EXPECT_THAT(search("receipt"), IsEmpty());
    EXPECT_THAT(search("ю"), IsEmpty());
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
            text += " Sparse Ж"; // 23 rows, most of them older than the newest 1500
        if (i < 3)
            text += " oldest №"; // only in the three oldest rows
        items.push_back(textItem(text, i));
    }
    ASSERT_TRUE(db->insertBatch(items));
    buildSearchIndex(*db);
    const std::map<Uuid, std::string> none;

    for (const char* query : {"sparse", "OLDEST", "common", "row 1999", "nothing", "ж", "№", "m",
                              "7", "99", "q", "§"}) {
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

// Every page of a query, read older and older from the first, each read back towards the newest
// from the page after it.
std::vector<Uuid> allPages(SQLiteHistoryDatabase& db, const std::string& query, int limit) {
    std::vector<Uuid> all;
    std::vector<ClipboardItem> previous;
    auto page = db.fetchPage(limit, std::nullopt, std::nullopt, ItemCategory::all, query,
                             std::nullopt, std::nullopt);
    while (!page.empty()) {
        if (!previous.empty()) {
            auto newer = db.fetchPage(limit, std::nullopt, std::nullopt, ItemCategory::all, query,
                                      std::nullopt, page.front());
            EXPECT_EQ(idsOf(newer), idsOf(previous)) << query;
        }
        for (const auto& id : idsOf(page))
            all.push_back(id);
        previous = page;
        page = db.fetchPage(limit, std::nullopt, std::nullopt, ItemCategory::all, query,
                            page.back(), std::nullopt);
    }
    return all;
}

// Matches only among older rows, but more offered rows than a search reads one by one: it walks
// the dates past the newest rows, comparing only the offered rows, and must page as before.
TEST_F(SearchIndexTest, ManyMatchesOnlyAmongTheOlderRowsPageAsTheComparisonDoes) {
    const CustomTag tag{Uuid::generate(), "Übungen", Date{1}};
    db->insertFolder(tag);
    std::vector<ClipboardItem> items;
    for (int i = 0; i < 2400; ++i) {
        std::string text = "alt " + std::to_string(i);
        if (i % 3 == 0)
            text += " ÜBUNG Sonne"; // the ≥3 query below
        else if (i % 3 == 1)
            text += " übung X, ung sonne"; // every trigram of it, but not in a row
        else if (i % 5 == 0)
            text += " שָׁלוֹם 🎉";
        auto item = textItem(text, i);
        if (i % 97 == 0) {
            item.text = "plain"; // found by its tag's name only
            item.folderID = tag.id;
        }
        items.push_back(item);
    }
    // Twice the same date: the id orders them.
    items.push_back(textItem("übung sonne again", 650));
    for (int i = 0; i < 1700; ++i)
        items.push_back(textItem("neu " + std::to_string(i), 2000 + i));
    ASSERT_TRUE(db->insertBatch(items));
    buildSearchIndex(*db);
    const std::map<Uuid, std::string> tagNames{{tag.id, tag.name}};

    for (const char* query : {"übung sonne", "Ü", "üb", "ung", "übung", "🎉", "שָׁ"}) {
        const auto expected = expectedIds(items, tagNames, query);
        ASSERT_GT(expected.size(), 30u) << query; // more than a page, none among the newest
        EXPECT_EQ(allPages(*db, query, 50), expected) << query;
    }
}

// What a view shows beside the search text: a category, a tag or an application.
struct Shown {
    ItemCategory category = ItemCategory::all;
    std::optional<Uuid> tag;
    std::optional<std::string> app;

    bool keeps(const ClipboardItem& item) const {
        if (app && item.sourceBundleID != app)
            return false;
        if (tag)
            return item.folderID == tag;
        switch (category) {
        case ItemCategory::favorites:
            return item.isFavorite;
        case ItemCategory::images:
            return item.kind == ItemKind::image;
        case ItemCategory::files:
            return item.kind == ItemKind::file;
        case ItemCategory::tags:
            return item.folderID.has_value();
        case ItemCategory::all:
            break;
        }
        return true;
    }
};

// Every page of a filtered query, as allPages reads them.
std::vector<Uuid> allShownPages(SQLiteHistoryDatabase& db, const std::string& query,
                                const Shown& shown, int limit) {
    std::vector<Uuid> all;
    std::vector<ClipboardItem> previous;
    auto page = db.fetchPage(limit, shown.app, shown.tag, shown.category, query, std::nullopt,
                             std::nullopt);
    while (!page.empty()) {
        if (!previous.empty()) {
            auto newer = db.fetchPage(limit, shown.app, shown.tag, shown.category, query,
                                      std::nullopt, page.front());
            EXPECT_EQ(idsOf(newer), idsOf(previous)) << query;
        }
        for (const auto& id : idsOf(page))
            all.push_back(id);
        previous = page;
        page = db.fetchPage(limit, shown.app, shown.tag, shown.category, query, page.back(),
                            std::nullopt);
    }
    return all;
}

// Through the index, with many offered rows: those of a view's filters are kept before the
// dates are walked, a walk that has not found its page by a bound leaves the rest to a sort, and
// a query of more trigrams than the index is asked for (a pasted paragraph) finds what the
// comparison finds.
TEST_F(SearchIndexTest, FilteredAndLongQueriesPageAsTheComparisonDoes) {
    const CustomTag tag{Uuid::generate(), "Quellen", Date{1}};
    db->insertFolder(tag);
    const std::string paragraph =
        "Der Fluss trat über die Ufer, und die Bewohner der unteren Stadt brachten ihre Möbel auf "
        "die Dachböden; am Morgen stand das Wasser bis an die Fenster der Werkstätten";
    std::vector<ClipboardItem> items;
    for (int i = 0; i < 3000; ++i) {
        std::string text = "eintrag " + std::to_string(i);
        if (i % 3 == 0)
            text += " lorem ipsum dolor"; // common
        else if (i % 3 == 1)
            text += " ipsum dolor lorem"; // every trigram of "lorem ipsum", not in that order
        if (i % 500 == 7)
            text += " " + paragraph; // a few, all among the older rows
        auto item = i % 10 == 2 ? fileItem("/srv/lorem ipsum/doc " + std::to_string(i), i)
                                : textItem(text, i);
        item.isFavorite = i % 7 == 0;
        if (i % 11 == 0)
            item.folderID = tag.id;
        item.sourceBundleID = "org.example.app" + std::to_string(i % 4);
        items.push_back(item);
    }
    for (int i = 0; i < 1600; ++i)
        items.push_back(textItem("neuer eintrag " + std::to_string(i), 5000 + i));
    ASSERT_TRUE(db->insertBatch(items));
    buildSearchIndex(*db);
    const std::map<Uuid, std::string> tagNames{{tag.id, tag.name}};

    const std::string pasted = "die Bewohner der unteren Stadt brachten ihre Möbel auf die "
                               "Dachböden; am Morgen stand das Wasser";
    const std::vector<Shown> views = {{ItemCategory::all, std::nullopt, std::nullopt},
                                      {ItemCategory::favorites, std::nullopt, std::nullopt},
                                      {ItemCategory::files, std::nullopt, std::nullopt},
                                      {ItemCategory::tags, std::nullopt, std::nullopt},
                                      {ItemCategory::all, tag.id, std::nullopt},
                                      {ItemCategory::all, std::nullopt, "org.example.app1"},
                                      {ItemCategory::favorites, std::nullopt, "org.example.app0"}};
    for (const std::string& query :
         {std::string("lorem ipsum"), std::string("ipsum lorem"), pasted, pasted + " nie",
          std::string("ipsum dolor"), std::string("doc 12")}) {
        for (std::size_t v = 0; v < views.size(); ++v) {
            std::vector<ClipboardItem> kept;
            std::copy_if(items.begin(), items.end(), std::back_inserter(kept),
                         [&](const ClipboardItem& item) { return views[v].keeps(item); });
            EXPECT_EQ(allShownPages(*db, query, views[v], 40), expectedIds(kept, tagNames, query))
                << query << " in view " << v;
        }
    }
    // The table above must page through many matches among the older rows.
    EXPECT_GT(expectedIds(items, tagNames, "lorem ipsum").size(), 900u);
    EXPECT_THAT(expectedIds(items, tagNames, "ipsum lorem"), IsEmpty());
    EXPECT_EQ(expectedIds(items, tagNames, pasted).size(), 6u);
}

} // namespace
} // namespace tandle::test
