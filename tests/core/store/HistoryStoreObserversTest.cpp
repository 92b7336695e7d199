#include "tests/core/store/HistoryStoreFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

namespace tandle::test {
namespace {

// What an observer reads back while it is told of a change: the counts the tag bar and the
// category chips show, and the tag's filtered list.
struct Reading {
    std::optional<std::int64_t> tagged;
    std::optional<std::int64_t> favorites;
    std::optional<std::int64_t> all;
    std::size_t taggedListed = 0;

    bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* os) {
    *os << "{tagged " << r.tagged.value_or(-1) << ", favorites " << r.favorites.value_or(-1)
        << ", all " << r.all.value_or(-1) << ", listed " << r.taggedListed << "}";
}

struct OperationCase {
    const char* name;
    std::function<void(HistoryStore&, const ClipboardItem&, const CustomTag&)> operation;
};

class Observers : public HistoryStoreFixture, public ::testing::WithParamInterface<OperationCase> {
protected:
    Reading read(const CustomTag& tag) {
        return Reading{store->count(std::nullopt, ItemCategory::all, tag.id),
                       store->count(std::nullopt, ItemCategory::favorites),
                       store->count(std::nullopt, ItemCategory::all),
                       store->filtered("", ItemCategory::tags, std::nullopt, tag.id).size()};
    }
};

// Observers are told after an operation's rows are written and the cached lists dropped (once
// for each list it changed): what they read then is what a read after the operation gives.
TEST_P(Observers, AreToldOnceTheOperationsStateIsFinal) {
    seedTexts(3);
    openStore();
    const CustomTag tag = store->createTag("Work");
    store->setItemFolder(store->items.get()[2], tag.id);
    const ClipboardItem target = store->items.get().front();
    read(tag); // warms the filtered list the operation has to drop
    std::vector<Reading> told;
    Connection watched = store->changed.connect([&] { told.push_back(read(tag)); });

    GetParam().operation(*store, target, tag);

    watched.disconnect();
    ASSERT_FALSE(told.empty());
    EXPECT_LE(told.size(), 2u);
    EXPECT_THAT(told, ::testing::Each(read(tag)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Observers,
    ::testing::Values(
        OperationCase{"tagOne", [](HistoryStore& s, const ClipboardItem& item,
                                   const CustomTag& tag) { s.setItemFolder(item, tag.id); }},
        OperationCase{"tagMany",
                      [](HistoryStore& s, const ClipboardItem&, const CustomTag& tag) {
                          s.setItemsFolder(s.items.get(), tag.id);
                      }},
        OperationCase{"untagByDeletingTheTag",
                      [](HistoryStore& s, const ClipboardItem&, const CustomTag& tag) {
                          s.deleteFolder(tag.id);
                      }},
        OperationCase{"star", [](HistoryStore& s, const ClipboardItem& item,
                                 const CustomTag&) { s.toggleFavorite(item); }},
        OperationCase{"delete", [](HistoryStore& s, const ClipboardItem& item,
                                   const CustomTag&) { s.deleteItem(item); }},
        OperationCase{"record",
                      [](HistoryStore& s, const ClipboardItem&, const CustomTag&) {
                          s.addText("new", std::nullopt, std::nullopt);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// A search lists rows beyond the window of the newest rows: a change of one of them leaves the
// window as it was, and is told all the same, once, with the search's list as it now is.
TEST_F(HistoryStoreFixture, ChangesOfSearchedRowsBeyondTheWindowAreToldWithTheSearchAsItIs) {
    const struct {
        const char* query;
        std::function<void(HistoryStore&, const ClipboardItem&)> change;
        std::function<bool(const std::vector<ClipboardItem>&)> shown;
    } cases[] = {
        {"starred", [](HistoryStore& s, const ClipboardItem& row) { s.toggleFavorite(row); },
         [](const auto& list) { return list.size() == 2 && list.back().isFavorite; }},
        {"deleted", [](HistoryStore& s, const ClipboardItem& row) { s.deleteItem(row); },
         [](const auto& list) { return list.size() == 1; }},
        {"tagged",
         [](HistoryStore& s, const ClipboardItem& row) {
             s.setItemFolder(row, s.tags().front().id);
         },
         [](const auto& list) { return list.size() == 2 && list.back().folderID.has_value(); }},
        {"edited",
         [](HistoryStore& s, const ClipboardItem& row) { s.updateText(row, "edited, now longer"); },
         [](const auto& list) {
             return list.size() == 2 && list.back().text == std::string("edited, now longer");
         }},
    };
    std::vector<ClipboardItem> records;
    double at = start;
    for (const auto& c : cases)
        for (const char* which : {" one", " two"})
            records.push_back(textRecord(std::string(c.query) + which, at++));
    for (int i = 0; i < 40; ++i)
        records.push_back(textRecord("filler " + std::to_string(i), at++));
    seed(records);
    openStore();
    store->createTag("Work");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto searched = store->search(c.query);
        ASSERT_EQ(searched.size(), 2u);
        const ClipboardItem target = searched.back();
        ASSERT_FALSE(store->item(target.id) &&
                     std::any_of(store->items.get().begin(), store->items.get().end(),
                                 [&](const auto& row) { return row.id == target.id; }))
            << "the row is beyond the window";
        std::vector<bool> told;
        Connection watched =
            store->changed.connect([&] { told.push_back(c.shown(store->search(c.query))); });

        c.change(*store, target);

        watched.disconnect();
        EXPECT_THAT(told, ::testing::ElementsAre(true));
    }
}

} // namespace
} // namespace tandle::test
