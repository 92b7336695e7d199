// Lists with an application chosen, at a history too large for the main thread: every read of
// the file there goes apart (a read budget of nothing, as at a million rows), and the
// applications are grouped apart. Each list, and the groups, are compared with a fresh read at
// every step: as the change is made, and once the writer has written it.
#include "tests/core/store/HistoryStoreFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tandle::test {
namespace {

using ::testing::UnorderedElementsAreArray;

const std::optional<std::string> mail = "org.example.Mail";
const std::optional<std::string> editor = "org.example.Editor";

class AppLists : public HistoryStoreFixture {
protected:
    void SetUp() override {
        // Rows one second apart, the mail's and the editor's in turn; half of each application's
        // rows are favourites, so that its list of favourites fills more than a page.
        for (int i = 0; i < rowCount(); ++i) {
            auto record = textRecord("row " + std::to_string(i), start + i);
            const bool fromMail = i % 2 == 1;
            record.sourceBundleID = fromMail ? mail : editor;
            record.sourceAppName = fromMail ? "Mail" : "Editor";
            record.isFavorite = i % 4 < 2;
            history.push_back(record);
        }
        seed(history);
        openStore();
        store->setReadBudget(std::chrono::steady_clock::duration::zero());
        store->setCountedAtOnceRows(10);
        executor.drain();
    }

    virtual int rowCount() const { return 160; }

    // What a row shows of itself in a list.
    static std::string line(const ClipboardItem& row) {
        return row.text.value_or("<none>") + (row.isFavorite ? " *" : "");
    }

    // The first page of the list as a fresh read gives it: the rows the user left, newest first.
    std::vector<std::string> freshPage(ItemCategory category, const std::optional<std::string>& app,
                                       std::size_t rows = HistoryStore::pageSize) const {
        std::vector<ClipboardItem> kept;
        for (const auto& row : history)
            if (row.sourceBundleID == app &&
                (category != ItemCategory::favorites || row.isFavorite))
                kept.push_back(row);
        std::sort(kept.begin(), kept.end(), [](const ClipboardItem& a, const ClipboardItem& b) {
            if (a.createdAt.secondsSince1970 != b.createdAt.secondsSince1970)
                return a.createdAt.secondsSince1970 > b.createdAt.secondsSince1970;
            return b.id < a.id;
        });
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < kept.size() && i < rows; ++i)
            lines.push_back(line(kept[i]));
        return lines;
    }

    std::vector<std::string> shown(ItemCategory category, const std::optional<std::string>& app) {
        std::vector<std::string> lines;
        for (const auto& row : store->filtered("", category, std::nullopt, std::nullopt, app))
            lines.push_back(line(row));
        return lines;
    }

    ClipboardItem& modelRow(const std::string& text) {
        return *std::find_if(history.begin(), history.end(),
                             [&](const ClipboardItem& row) { return row.text == text; });
    }

    // Makes a change as the user would and compares the list with a fresh read as it is made,
    // after each turn of the writer, and once everything has landed.
    void change(ItemCategory category, const std::optional<std::string>& app,
                const std::string& what, const std::function<void()>& make) {
        SCOPED_TRACE(what);
        make();
        EXPECT_EQ(shown(category, app), freshPage(category, app)) << "as it is made";
        EXPECT_FALSE(store->isSearchingApart()) << "nothing of the list is read again";
        for (int turns = 0; turns < 20 && executor.pendingBackground() > 0; ++turns) {
            executor.runBackground();
            EXPECT_EQ(shown(category, app), freshPage(category, app)) << "written, not landed";
            executor.runMain();
            EXPECT_EQ(shown(category, app), freshPage(category, app)) << "landed";
        }
        settle();
        EXPECT_EQ(shown(category, app), freshPage(category, app)) << "settled";
    }

    void star(ItemCategory category, const std::optional<std::string>& app,
              const std::string& text) {
        change(category, app, "star of " + text, [&] {
            store->toggleFavorite(*store->item(modelRow(text).id));
            modelRow(text).isFavorite = !modelRow(text).isFavorite;
        });
    }

    void remove(ItemCategory category, const std::optional<std::string>& app,
                const std::string& text) {
        change(category, app, "delete of " + text, [&] {
            store->deleteItem(*store->item(modelRow(text).id));
            history.erase(history.begin() + (&modelRow(text) - history.data()));
        });
    }

    // The list as first shown: read apart, then in.
    void readFirst(ItemCategory category, const std::optional<std::string>& app) {
        shown(category, app);
        ASSERT_TRUE(store->isSearchingApart()) << "the file's rows are read apart";
        settle();
        ASSERT_EQ(shown(category, app), freshPage(category, app));
        ASSERT_EQ(shown(category, app).size(), HistoryStore::pageSize);
    }

    std::vector<ClipboardItem> history;
};

// A star or a delete in an application's list changes that row alone: the rows above and below
// it stay, and the row after the page takes the place of one that goes.
TEST_F(AppLists, AStarOrADeleteChangesItsRowAloneInAnApplicationsList) {
    readFirst(ItemCategory::all, mail);
    star(ItemCategory::all, mail, "row 151"); // the fifth row
    star(ItemCategory::all, mail, "row 151");
    star(ItemCategory::all, mail, "row 103"); // the last
    remove(ItemCategory::all, mail, "row 155");
    remove(ItemCategory::all, mail, "row 159"); // the first
    remove(ItemCategory::all, mail, "row 101"); // the last
    remove(ItemCategory::all, mail, "row 99");  // the one that came after it
    remove(ItemCategory::all, mail, "row 158"); // another application's
    star(ItemCategory::all, mail, "row 156");
    // Many rows in a row: more than were read past the page.
    for (int i = 97; i > 17; i -= 2)
        remove(ItemCategory::all, mail, "row " + std::to_string(i));
    for (int i = 17; i > 0; i -= 2)
        remove(ItemCategory::all, mail, "row " + std::to_string(i));
    EXPECT_EQ(shown(ItemCategory::all, mail).size(), 27u);
}

// Under Favourites with an application chosen, a row that leaves the full list is replaced by
// the next favourite, and one starred joins it in its place.
TEST_F(AppLists, FavouritesOfAnApplicationStayAFullPage) {
    readFirst(ItemCategory::favorites, mail);
    star(ItemCategory::favorites, mail, "row 157");   // leaves
    star(ItemCategory::favorites, mail, "row 155");   // joins, newest
    star(ItemCategory::favorites, mail, "row 79");    // joins, in the middle
    star(ItemCategory::favorites, mail, "row 3");     // joins, beyond the page
    star(ItemCategory::favorites, mail, "row 153");   // leaves
    remove(ItemCategory::favorites, mail, "row 149"); // leaves
    star(ItemCategory::favorites, mail, "row 156");   // another application's
    for (int i = 145; i > 0; i -= 4)
        star(ItemCategory::favorites, mail, "row " + std::to_string(i));
    EXPECT_EQ(shown(ItemCategory::favorites, mail),
              (std::vector<std::string>{"row 155 *", "row 79 *", "row 3 *"}));
}

// A copy of the same application, and one copied again from another, keep the list a page.
TEST_F(AppLists, CopiesKeepTheListAPage) {
    readFirst(ItemCategory::all, mail);
    change(ItemCategory::all, mail, "a new copy", [&] {
        clock.advance(1);
        store->addText("new from mail", mail, "Mail");
        auto record = textRecord("new from mail", clock.now().secondsSince1970);
        record.sourceBundleID = mail;
        record.id = store->items.get().front().id;
        history.push_back(record);
    });
    change(ItemCategory::all, mail, "copied again from the editor", [&] {
        clock.advance(1);
        store->addText("row 157", editor, "Editor");
        modelRow("row 157").sourceBundleID = editor;
        modelRow("row 157").createdAt = clock.now();
    });
    change(ItemCategory::all, mail, "copied again from the mail", [&] {
        clock.advance(1);
        store->addText("row 61", mail, "Mail");
        modelRow("row 61").createdAt = clock.now();
    });
}

// Changes quicker than the rows past the list are read again: the list stays the page a read
// gives at each of them, and once read it is whole as it pages on.
class BurstOfChanges : public AppLists {
protected:
    int rowCount() const override { return 400; }
};

TEST_F(BurstOfChanges, TheListStaysAPageWhileTheRowsPastItAreReadApart) {
    readFirst(ItemCategory::favorites, mail);
    const auto check = [&](const std::string& what) {
        EXPECT_EQ(shown(ItemCategory::favorites, mail), freshPage(ItemCategory::favorites, mail))
            << what;
    };
    // Favourites of the mail leave the list one after another, more than half the rows read past
    // it, before anything of the writer or of a read apart runs; a row of the oldest becomes one
    // meanwhile. Twice, the rows past the list read apart in between.
    int next = 397;
    for (int burst = 0; burst < 2; ++burst) {
        for (int i = 0; i < 25; ++i, next -= 4) {
            const std::string text = "row " + std::to_string(next);
            store->toggleFavorite(*store->item(modelRow(text).id));
            modelRow(text).isFavorite = false;
            check("unstarred " + text);
            if (burst == 0 && i == 20) {
                store->toggleFavorite(*store->item(modelRow("row 3").id));
                modelRow("row 3").isFavorite = true;
                check("starred row 3");
            }
        }
        for (int turns = 0; turns < 50 && executor.pendingBackground() > 0; ++turns) {
            executor.runNewestBackground();
            check("a turn apart");
            executor.runMain();
            check("landed");
        }
    }
    settle();
    check("settled");
    // Paged on to its end: every favourite left.
    for (int pages = 0; pages < 5; ++pages) {
        store->loadMore("", ItemCategory::favorites, std::nullopt, std::nullopt, mail);
        settle();
    }
    EXPECT_EQ(shown(ItemCategory::favorites, mail), freshPage(ItemCategory::favorites, mail, 1000));
    EXPECT_THAT(shown(ItemCategory::favorites, mail), ::testing::Contains("row 3 *"));
}

// The groups are what a fresh grouping of the file gives once everything has landed, also when
// the clear of an application is written while another program adds a row of it.
class ClearWhileAnotherAdds : public AppLists {
protected:
    std::vector<SourceCount> freshGroups() {
        SQLiteHistoryDatabase file(historyFile());
        EXPECT_FALSE(file.open().has_value());
        return file.sourceCounts();
    }
    // The menu as a view draws it: after every notice of a change, until nothing is left to do.
    std::vector<SourceCount> settledGroups() {
        for (int draws = 0; draws < 10; ++draws) {
            store->sourceCounts();
            if (executor.pendingBackground() == 0 && executor.pendingMain() == 0)
                break;
            settle();
        }
        return store->sourceCounts();
    }
    void addFromAnotherProgram(const std::string& text) {
        auto record = textRecord(text, start + 1000);
        record.sourceBundleID = mail;
        record.sourceAppName = "Mail";
        seed({record});
    }
};

TEST_F(ClearWhileAnotherAdds, TheGroupsSettleAsTheFileHasThem) {
    ASSERT_THAT(settledGroups(), UnorderedElementsAreArray(freshGroups()));

    // The clear is written; before its landing reaches the main thread, another program adds a
    // row of the application, the writer finds it, and a view draws the menu: the groups are
    // read with the clear still leaving out every row of the application.
    store->clearSource(mail);
    executor.runBackground();
    addFromAnotherProgram("from another program");
    store->followOutsideChanges();
    executor.runBackground();
    store->sourceCounts();
    ASSERT_TRUE(executor.runNewestBackground());
    executor.runMain();
    // The view draws again as it is told: the groups are read anew, and are the file's.
    store->sourceCounts();
    ASSERT_TRUE(executor.runNewestBackground()) << "grouped again";
    executor.runMain();
    EXPECT_THAT(store->sourceCounts(), UnorderedElementsAreArray(freshGroups()));
    EXPECT_THAT(settledGroups(), UnorderedElementsAreArray(freshGroups()));

    // The same with the grouping under way as the writer finds the other program's row.
    store->clearSource(mail);
    executor.runBackground();
    addFromAnotherProgram("again from another program");
    store->sourceCounts();
    executor.runNewestBackground();
    executor.runBackground();
    EXPECT_THAT(settledGroups(), UnorderedElementsAreArray(freshGroups()));
}

} // namespace
} // namespace tandle::test
