// Changes that carry several rows at once (the records of a copy of many files, a tag given to
// many items): a delete or a clear of one of the rows before the writer has written the change
// leaves the part of the other rows.
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/WriteLockHolder.h"

#include <gmock/gmock.h>

#include <fstream>

namespace tandle::test {
namespace {

using ::testing::UnorderedElementsAreArray;

enum class Taking {
    deleteOneOfACopy,
    deleteOneMovedByACopy,
    clearSparingAStarredOneOfACopy,
    clearSparingAStarredOneOfARefusedCopy,
    deleteOneOfManyTagged,
    deleteOneCopiedAloneThenInACopy,
};

struct TakingCase {
    const char* name;
    Taking taking;
    std::vector<std::string> stored; // what the file holds in the end, and how
};

void PrintTo(const TakingCase& c, std::ostream* out) {
    *out << c.name;
}

class RowsTogether : public HistoryStoreFixture, public ::testing::WithParamInterface<TakingCase> {
protected:
    std::filesystem::path file(const std::string& name) {
        std::filesystem::create_directories(dir / "copied");
        const auto path = dir / "copied" / name;
        std::ofstream(path) << name;
        return path;
    }
    // A copy: an operation given a record of the window may change the window.
    ClipboardItem shown(const std::string& name) {
        for (const auto& record : store->items.get())
            if (record.fileName == name || record.text == name)
                return record;
        throw std::runtime_error(name + " is not shown");
    }
    // Each row of the file by its name, starred or tagged as it is.
    std::vector<std::string> storedRows() {
        settle();
        std::vector<std::string> rows;
        HistoryStore all(dir.path(), 1'000'000, executor, clock);
        all.load();
        for (const auto& record : all.items.get())
            rows.push_back(record.fileName.value_or(record.text.value_or("")) +
                           (record.isFavorite ? " ★" : "") + (record.folderID ? " #" : ""));
        return rows;
    }
};

TEST_P(RowsTogether, TakingOneRowLeavesTheOthersPart) {
    const auto copy = [this](std::vector<std::filesystem::path> paths) {
        store->addFiles(paths, "org.gnome.Nautilus", "Files");
    };
    std::optional<WriteLockHolder> lock;
    switch (GetParam().taking) {
    case Taking::deleteOneOfACopy:
        openStore();
        copy({file("a.txt"), file("b.txt"), file("c.txt")});
        store->deleteItem(shown("b.txt"));
        break;
    case Taking::deleteOneMovedByACopy:
        openStore();
        store->addFile(file("stored.txt"), "org.gnome.Nautilus", "Files");
        settle();
        clock.advance(1);
        copy({file("stored.txt"), file("new · новый.txt")});
        store->deleteItem(shown("stored.txt"));
        break;
    case Taking::clearSparingAStarredOneOfACopy:
        openStore();
        copy({file("a.txt"), file("b.txt"), file("starred · 😀.txt")});
        store->toggleFavorite(shown("starred · 😀.txt"));
        store->clearUnprotected();
        break;
    case Taking::clearSparingAStarredOneOfARefusedCopy:
        // Refused, the copy waits for its retry: the clear goes before it.
        openStore();
        store->setBusyTimeout(0);
        lock.emplace(dir / "history.sqlite3");
        copy({file("a.txt"), file("b.txt"), file("starred · 😀.txt")});
        settle();
        ASSERT_EQ(store->pendingWriteCount(), 1u);
        store->toggleFavorite(shown("starred · 😀.txt"));
        store->clearUnprotected();
        lock.reset();
        store->retryPendingWrites();
        break;
    case Taking::deleteOneCopiedAloneThenInACopy:
        // The copy of two still names the row the first copy made: taking that copy back alone
        // would leave the second to write the row anew.
        openStore();
        store->addFile(file("a.txt"), "org.gnome.Nautilus", "Files");
        clock.advance(1);
        copy({file("a.txt"), file("b.txt")});
        store->deleteItem(shown("a.txt"));
        break;
    case Taking::deleteOneOfManyTagged: {
        seed({textRecord("stored · מאוחסן", start)});
        openStore();
        store->addText("copied", std::nullopt, std::nullopt);
        const auto tag = store->createTag("Work");
        store->setItemsFolder({shown("copied"), shown("stored · מאוחסן")}, tag.id);
        store->deleteItem(shown("copied"));
        break;
    }
    }
    const auto listed = [this] {
        std::vector<std::string> rows;
        for (const auto& record : store->items.get())
            rows.push_back(record.fileName.value_or(record.text.value_or("")) +
                           (record.isFavorite ? " ★" : "") + (record.folderID ? " #" : ""));
        return rows;
    }();
    EXPECT_THAT(listed, UnorderedElementsAreArray(GetParam().stored));
    EXPECT_THAT(storedRows(), UnorderedElementsAreArray(GetParam().stored));
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    store.reset();
    openStore();
    EXPECT_EQ(store->totalCount(), static_cast<std::int64_t>(GetParam().stored.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowsTogether,
    ::testing::Values(
        TakingCase{"deleteOneOfACopy", Taking::deleteOneOfACopy, {"a.txt", "c.txt"}},
        TakingCase{"deleteOneMovedByACopy", Taking::deleteOneMovedByACopy, {"new · новый.txt"}},
        TakingCase{"clearSparingAStarredOneOfACopy",
                   Taking::clearSparingAStarredOneOfACopy,
                   {"starred · 😀.txt ★"}},
        TakingCase{"clearSparingAStarredOneOfARefusedCopy",
                   Taking::clearSparingAStarredOneOfARefusedCopy,
                   {"starred · 😀.txt ★"}},
        TakingCase{"deleteOneOfManyTagged", Taking::deleteOneOfManyTagged, {"stored · מאוחסן #"}},
        TakingCase{
            "deleteOneCopiedAloneThenInACopy", Taking::deleteOneCopiedAloneThenInACopy, {"b.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandle::test
