// Searches while changes wait for the history's writer: what a search finds is what the lists
// show, not what the file still holds — edits of every size, copies large and small, and copies
// edited or deleted before they land — compared with a plain substring search of the store's
// own view.
#include "core/storage/SessionRecord.h"
#include "core/support/Unicode.h"
#include "tests/core/store/HistoryStoreFixture.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace tandle::test {
namespace {

class QueuedSearch : public HistoryStoreFixture {
protected:
    void SetUp() override {
        std::vector<ClipboardItem> records;
        const char* const words[] = {"alpha", "Дом", "שלום", "ω-omega", "🎉 party", "beta"};
        for (int i = 0; i < 60; ++i) {
            records.push_back(
                textRecord(std::string(words[i % 6]) + " row " + std::to_string(i), start + i));
            view[records.back().id] = *records.back().text;
        }
        // A large stored row, whose edit makes it short.
        records.push_back(textRecord(largeWith("stored zebra, soon gone"), start + 60));
        view[records.back().id] = *records.back().text;
        seed(records);
        openStore();
        stored = records;
    }

    // A large text (past what a page reads on the main thread) with `mark` deep inside it.
    static std::string largeWith(const std::string& mark) {
        std::string text;
        while (text.size() < std::size_t(HistoryStore::largeTextBytes) + 4096)
            text += "2024-03-01 12:00:00 INFO request handled in 12 ms\n";
        return text + mark + " end";
    }

    // A plain substring search of the store's own view: the ids of the texts holding the query.
    std::vector<Uuid> oracle(const std::string& query) {
        const std::string folded = unicode::foldCase(unicode::trimWhiteSpace(query));
        std::vector<Uuid> ids;
        for (const auto& [id, text] : view)
            if (unicode::foldCase(text).find(folded) != std::string::npos)
                ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Every page of the search, read as a view reads it (apart when the main thread cannot),
    // without letting the writer run: what is queued stays queued.
    std::vector<Uuid> searched(const std::string& query) {
        store->search(query);
        for (int pages = 0; pages < 20; ++pages) {
            while (store->isSearchingApart()) {
                // The search's reading is the newest background task; the writer's turn waits.
                EXPECT_TRUE(executor.runNewestBackground());
                while (executor.runOneMain()) {
                }
            }
            if (!store->filteredHasOlderItems())
                break;
            store->loadMore(query, ItemCategory::all);
        }
        std::vector<Uuid> ids;
        for (const auto& record : store->search(query))
            ids.push_back(record.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::map<Uuid, std::string> view;
    std::vector<ClipboardItem> stored;
};

TEST_F(QueuedSearch, SearchesFindWhatTheListsShowBeforeAndAfterTheWriterLandsIt) {
    const auto edit = [this](const ClipboardItem& record, const std::string& text) {
        store->updateText(*store->item(record.id), text);
        view[record.id] = text;
    };
    // Edits of stored rows: the same length, another length, short to large, large to short.
    std::string sameLength = view[stored[3].id];
    sameLength.back() = 'Z';
    edit(stored[3], sameLength);
    edit(stored[4], "renamed to zebra crossing");
    edit(stored[5], largeWith("deep zebra inside"));
    edit(stored[7], view[stored[7].id] + "!");
    edit(stored[60], "short now, no animal");
    // Copies: small, large, one edited before it lands, one deleted before it lands.
    store->addText("fresh copy with zebra", std::nullopt, std::nullopt);
    view[store->items.get().front().id] = "fresh copy with zebra";
    store->addText(largeWith("another zebra deep down"), std::nullopt, std::nullopt);
    view[store->items.get().front().id] = largeWith("another zebra deep down");
    store->addText("copy soon edited", std::nullopt, std::nullopt);
    const ClipboardItem soonEdited = store->items.get().front();
    edit(soonEdited, "copy edited into a zebra");
    store->addText("copy soon deleted zebra", std::nullopt, std::nullopt);
    // The window's own record, as a view passes it.
    store->deleteItem(store->items.get().front());
    // A stored row deleted, and a large stored row edited short, before the writer runs.
    store->deleteItem(*store->item(stored[10].id));
    view.erase(stored[10].id);
    ASSERT_GT(store->pendingWriteCount(), 5u);

    const std::vector<std::string> queries = {"zebra", "ZEBRA",  "deep", "alpha row", "дом",
                                              "row Z", "row 10", "ω",    "🎉",         "soon",
                                              "end",   "animal", "7!"};
    for (const auto& query : queries)
        EXPECT_EQ(searched(query), oracle(query)) << query << ", while queued";
    EXPECT_GT(store->pendingWriteCount(), 5u) << "the writer ran";

    settle();
    ASSERT_EQ(store->pendingWriteCount(), 0u);
    for (const auto& query : queries)
        EXPECT_EQ(searched(query), oracle(query)) << query << ", once written";
}

// Between a change landing in the file and the writer's upkeep taking it into the index, the
// file's rows are what a search compares: a long row edited short is found by its new text, a
// long text another program added by a word deep inside it, the first time they are searched.
TEST_F(QueuedSearch, SearchesFindWhatLandedBeforeTheIndexTakesItIn) {
    const auto edit = [this](const ClipboardItem& record, const std::string& text) {
        store->updateText(*store->item(record.id), text);
        view[record.id] = text;
    };
    edit(stored[60], "zq8n now short");
    edit(stored[5], largeWith("deep zebra inside"));
    edit(stored[4], "renamed to zebra crossing");
    store->toggleFavorite(*store->item(stored[60].id));
    // The writer's turns one at a time, until every change has landed and before its upkeep.
    for (int turns = 0; store->pendingWriteCount() > 0 && turns < 50; ++turns) {
        ASSERT_TRUE(executor.runNewestBackground());
        executor.runMain();
    }
    ASSERT_EQ(store->pendingWriteCount(), 0u);

    for (const std::string query : {"zq8n", "zebra", "deep", "now short", "soon gone"})
        EXPECT_EQ(searched(query), oracle(query)) << query << ", landed";
    std::vector<Uuid> favorites;
    for (const auto& record : store->filtered("", ItemCategory::favorites))
        favorites.push_back(record.id);
    EXPECT_THAT(favorites, ::testing::Contains(stored[60].id));

    // Another program adds a long text with a word past its first megabyte and a half.
    std::string outsideText;
    while (outsideText.size() < 1'638'397)
        outsideText += "filler line of another program's log\n";
    outsideText += "kq7w marker";
    outsideText += std::string(3'000'000 - outsideText.size(), '.');
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "history.sqlite3").c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw,
                                     "INSERT INTO items (id, kind, text, created_at, is_favorite) "
                                     "VALUES (?, 'text', ?, ?, 0);",
                                     -1, &insert, nullptr),
                  SQLITE_OK);
        const Uuid id = Uuid::generate();
        const std::string idText = id.toString();
        sqlite3_bind_text(insert, 1, idText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, outsideText.data(), static_cast<int>(outsideText.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, start + 500);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(raw);
        view[id] = outsideText;
    }
    EXPECT_EQ(searched("kq7w"), oracle("kq7w")) << "the first search after the insert";
    EXPECT_EQ(searched("KQ7W marker"), oracle("kq7w marker"));
}

// Right after a start whose search index waits for its comparison with the rows (the last
// session did not end cleanly), and right after a large copy: the first answer, before anything
// runs apart, lists every short row that holds the query; once read apart, the page is whole.
TEST_F(QueuedSearch, ShortRowsAreListedAtOnceInEveryStateAndThePageOnceRead) {
    const auto shortMatches = [this](const std::string& query) {
        const std::string folded = unicode::foldCase(query);
        std::vector<Uuid> ids;
        for (const auto& [id, text] : view)
            if (text.size() < 500 && unicode::foldCase(text).find(folded) != std::string::npos)
                ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto firstAnswer = [this](const std::string& query) {
        std::vector<Uuid> ids;
        for (const auto& record : store->search(query))
            if (record.text && record.text->size() < 500 && !record.isTextTruncated)
                ids.push_back(record.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const std::vector<std::string> queries = {"alpha", "row 1", "дом", "zebra", "🎉"};

    // A session that did not end cleanly: its index is compared with the rows before it is
    // trusted.
    store.reset();
    const auto file = dir / "history.sqlite3";
    const auto record = historyFile::sessionRecordPath(file);
    auto kept = historyFile::readSessionRecord(record);
    ASSERT_TRUE(kept);
    kept->open = true;
    ASSERT_TRUE(historyFile::writeSessionRecord(record, *kept));
    openStore();
    store->scheduleStartUpUpkeep();
    for (const auto& query : queries) {
        EXPECT_EQ(firstAnswer(query), shortMatches(query)) << query << ", check owed";
        EXPECT_EQ(searched(query), oracle(query)) << query << ", check owed";
    }

    // A large copy on its way to the file, and landed before the writer indexes it.
    store->addText(largeWith("alpha zebra deep"), std::nullopt, std::nullopt);
    view[store->items.get().front().id] = largeWith("alpha zebra deep");
    for (const auto& query : queries) {
        EXPECT_EQ(firstAnswer(query), shortMatches(query)) << query << ", large copy queued";
        EXPECT_EQ(searched(query), oracle(query)) << query << ", large copy queued";
    }
    for (int turns = 0; store->pendingWriteCount() > 0 && turns < 50; ++turns) {
        ASSERT_TRUE(executor.runNewestBackground());
        executor.runMain();
    }
    for (const auto& query : queries) {
        EXPECT_EQ(firstAnswer(query), shortMatches(query)) << query << ", large copy landed";
        EXPECT_EQ(searched(query), oracle(query)) << query << ", large copy landed";
    }
}

} // namespace
} // namespace tandle::test
