// Searches while changes wait for the history's writer: what a search finds is what the lists
// show, not what the file still holds — edits of every size, copies large and small, and copies
// edited or deleted before they land — compared with a plain substring search of the store's
// own view.
#include "core/support/Unicode.h"
#include "tests/core/store/HistoryStoreFixture.h"

#include <gmock/gmock.h>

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

} // namespace
} // namespace tandle::test
