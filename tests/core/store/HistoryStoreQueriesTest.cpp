#include "tests/core/store/HistoryStoreFixture.h"

#include <sqlite3.h>

#include <fstream>
#include <tuple>

namespace tandle::test {
namespace {

using Queries = HistoryStoreFixture;

ClipboardItem from(ClipboardItem record, std::optional<std::string> bundleID,
                   std::optional<std::string> name) {
    record.sourceBundleID = std::move(bundleID);
    record.sourceAppName = std::move(name);
    return record;
}

TEST_F(Queries, GroupedSearchGroupsByApplicationInOrderOfTheNewestItem) {
    seed({from(textRecord("a1", start + 0), "com.a", "Alpha"),
          from(textRecord("u1", start + 1), std::nullopt, "Orphan"),
          from(textRecord("b1", start + 2), "com.b", std::nullopt),
          from(textRecord("a2", start + 3), "com.a", "Alpha 2"),
          from(textRecord("e1", start + 4), "", "Empty"),
          from(textRecord("u2", start + 5), std::nullopt, std::nullopt)});
    openStore();

    const auto groups = store->groupedSearch("");

    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].id, "__unknown__");
    EXPECT_FALSE(groups[0].bundleID);
    EXPECT_EQ(groups[0].name, "Unknown"); // named after its first item, which has no name
    EXPECT_EQ(textsOf(groups[0].items), (std::vector<std::string>{"u2", "u1"}));
    EXPECT_EQ(groups[1].id, "");
    EXPECT_EQ(groups[1].bundleID, "");
    EXPECT_EQ(groups[1].name, "Empty");
    EXPECT_EQ(groups[2].id, "com.a");
    EXPECT_EQ(groups[2].name, "Alpha 2");
    EXPECT_EQ(textsOf(groups[2].items), (std::vector<std::string>{"a2", "a1"}));
    EXPECT_EQ(groups[3].bundleID, "com.b");
    EXPECT_EQ(groups[3].name, "Unknown");

    const auto searched = store->groupedSearch("1");
    ASSERT_EQ(searched.size(), 4u); // e1, b1, u1, a1
    EXPECT_EQ(searched[1].id, "com.b");
    EXPECT_EQ(searched[2].name, "Orphan");
}

TEST_F(Queries, CountsFollowKindCategoryTagAndApplication) {
    const Uuid tag = Uuid::generate();
    auto image = textRecord("", start);
    image.kind = ItemKind::image;
    image.text.reset();
    auto favorite = from(textRecord("fav", start + 1), "com.a", "Alpha");
    favorite.isFavorite = true;
    auto tagged = from(textRecord("tagged", start + 2), "com.a", "Alpha");
    tagged.folderID = tag;
    seed({image, favorite, tagged, from(textRecord("empty", start + 3), "", std::nullopt),
          from(textRecord("b", start + 4), "com.b", "Beta")});
    openStore();

    EXPECT_EQ(store->totalCount(), 5);
    EXPECT_EQ(store->count(ItemKind::text, ItemCategory::all), 4);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::images), 1);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::favorites), 1);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::tags), 1);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::favorites, tag), 1); // tag wins
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::all, std::nullopt, "com.a"), 2);
    EXPECT_EQ(store->count(std::nullopt, ItemCategory::all, std::nullopt, ""), 1);
    EXPECT_EQ(store->countSource("com.a"), 2);
    EXPECT_EQ(store->countSource(std::nullopt), 1);

    auto counts = store->sourceCounts();
    std::sort(counts.begin(), counts.end(),
              [](const auto& a, const auto& b) { return a.bundleID < b.bundleID; });
    EXPECT_EQ(counts, (std::vector<SourceCount>{{"com.a", "Alpha", 2}, {"com.b", "Beta", 1}}));
}

TEST_F(Queries, CountsAreReadOnceUntilTheHistoryChanges) {
    auto favorite = from(textRecord("fav", start - 1), "com.a", "Alpha");
    favorite.isFavorite = true;
    seed({favorite, from(textRecord("b", start - 2), "com.b", "Beta")});
    seedTexts(40, "row ");
    openStore();
    // What the views show beside their list, asked at every draw.
    const auto counts = [this] {
        return std::tuple{store->count(std::nullopt, ItemCategory::all),
                          store->countUpTo(100, ItemCategory::favorites),
                          store->sourceCounts().size()};
    };
    EXPECT_EQ(counts(), std::tuple(42, 1, 2u));
    const auto reads = store->countQueryCount();
    // Drawn again, while a search is typed and after the panel hid: nothing is counted anew.
    store->search("row 1");
    EXPECT_EQ(counts(), std::tuple(42, 1, 2u));
    store->resetToInitialPage();
    EXPECT_EQ(counts(), std::tuple(42, 1, 2u));
    EXPECT_EQ(store->countQueryCount(), reads);

    // The store's own changes are counted at once; writing them changes no count.
    store->addText("new", "com.c", "Gamma");
    EXPECT_EQ(counts(), std::tuple(43, 1, 3u));
    store->toggleFavorite(store->items.get().front());
    EXPECT_EQ(counts(), std::tuple(43, 2, 3u));
    const auto written = store->countQueryCount();
    settle();
    EXPECT_EQ(counts(), std::tuple(43, 2, 3u));
    EXPECT_EQ(store->countQueryCount(), written);

    // Another program's change is counted once the writer has seen it.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "history.sqlite3").c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw,
                           "INSERT INTO items (id, kind, text, created_at, source_bundle_id, "
                           "is_favorite) VALUES ('6F1E0A2B-0000-4000-8000-000000000001', 'text', "
                           "'outside', 1, 'com.d', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    counts();
    settle();
    EXPECT_EQ(counts(), std::tuple(44, 3, 4u));
}

TEST_F(Queries, ItemComesFromTheWindowElseFromTheDatabaseWhole) {
    auto old = textRecord(std::string(600, 'z'), start - 1);
    old.ocrText = "recognised";
    seed({old});
    seedTexts(30, "new ");
    openStore();
    const auto& newest = store->items.get().front();

    EXPECT_EQ(store->item(newest.id), newest);
    EXPECT_EQ(store->item(old.id), old); // whole text and OCR text
    EXPECT_FALSE(store->item(Uuid::generate()));
}

TEST_F(Queries, FullTextReadsTheStoredTextOfACutItemOnly) {
    const std::string whole = std::string(499, 'q') + "ßüñ€😀";
    auto record = textRecord(whole, start);
    seed({record});
    openStore();
    const ClipboardItem cut = store->items.get().front();
    ASSERT_TRUE(cut.isTextTruncated);

    EXPECT_EQ(store->fullText(cut), whole);
    ClipboardItem untouched = cut;
    untouched.isTextTruncated = false;
    EXPECT_EQ(store->fullText(untouched), cut.text);

    SQLiteHistoryDatabase other(dir / "history.sqlite3");
    ASSERT_FALSE(other.open());
    other.deleteItem(record.id);
    EXPECT_EQ(store->fullText(cut), cut.text);
}

TEST_F(Queries, LoadFullTextReadsACutItemOffTheMainQueue) {
    const std::string whole = std::string(700, 'w') + "ünïcödé 😀";
    seed({textRecord(whole, start)});
    openStore();
    const ClipboardItem cut = store->items.get().front();
    ASSERT_TRUE(cut.isTextTruncated);
    std::vector<FullText> answers;
    const auto answer = [&answers](FullText text) { answers.push_back(std::move(text)); };

    store->loadFullText(cut, answer);
    EXPECT_EQ(executor.pendingBackground(), 1u);
    executor.runBackground();
    EXPECT_TRUE(answers.empty()); // read, but answered on the main queue only
    executor.runMain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], FullText::of(whole));

    // A record that is not cut needs no read, and is still answered later, not during the call.
    ClipboardItem untouched = cut;
    untouched.isTextTruncated = false;
    store->loadFullText(untouched, answer);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(executor.pendingBackground(), 0u);
    executor.runMain();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], FullText::of(*cut.text));

    // A store gone before the read answers nothing.
    store->loadFullText(cut, answer);
    store.reset();
    executor.drain();
    EXPECT_EQ(answers.size(), 2u);
}

// The read of a large text for a paste or a preview is wanted only by the running program: the
// end drops it when it has not begun and stops it between two pieces, and nothing is answered.
TEST_F(Queries, LoadFullTextStopsAtTheEndAndAnswersNothing) {
    std::string whole;
    while (whole.size() < 3 * 1024 * 1024 + 100) // four pieces
        whole += "a line of a large log, \u05E9\u05DC\u05D5\u05DD \U0001F331\n";
    seed({textRecord(whole, start)});
    openStore();
    const ClipboardItem cut = store->items.get().front();
    ASSERT_TRUE(cut.isTextTruncated);
    std::vector<FullText> answers;
    const auto answer = [&answers](FullText text) { answers.push_back(std::move(text)); };
    int asked = 0;

    // Read whole while the program runs, asking at each piece whether the end has begun.
    executor.ending = [&asked] {
        ++asked;
        return false;
    };
    store->loadFullText(cut, answer);
    executor.drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], FullText::of(whole));
    const int wholeRead = asked;
    ASSERT_GE(wholeRead, 5);

    // The end begins after the second piece: the read stops there.
    asked = 0;
    executor.ending = [&asked] { return ++asked > 3; };
    store->loadFullText(cut, answer);
    executor.drain();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_LT(asked, wholeRead); // asked no more once stopped: the rest was never read

    // Begun before the read: the read is dropped unbegun.
    asked = 0;
    executor.ending = [&asked] {
        ++asked;
        return true;
    };
    store->loadFullText(cut, answer);
    executor.drain();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(asked, 1);
}

TEST_F(Queries, CanCopyAsksWhetherTheContentStillExists) {
    openStore();
    auto text = textRecord("", start);
    EXPECT_TRUE(store->canCopy(text));
    text.text.reset();
    EXPECT_FALSE(store->canCopy(text));

    auto image = textRecord("", start);
    image.kind = ItemKind::image;
    EXPECT_FALSE(store->canCopy(image));
    image.imageFilename = image.id.toString() + ".png";
    std::ofstream(dir / "images" / *image.imageFilename) << "png";
    EXPECT_TRUE(store->canCopy(image));
    std::filesystem::remove(dir / "images" / *image.imageFilename);
    EXPECT_FALSE(store->canCopy(image));

    auto file = textRecord("", start);
    file.kind = ItemKind::file;
    EXPECT_FALSE(store->canCopy(file));
    file.filePath = (dir / "images").string(); // a folder counts
    EXPECT_TRUE(store->canCopy(file));
    file.filePath = (dir / "gone.txt").string();
    EXPECT_FALSE(store->canCopy(file));
}

TEST_F(Queries, StoreCreatesItsImagesFolderAndReadsTheTags) {
    const CustomTag older{Uuid::generate(), "Älter", Date{start}};
    const CustomTag newer{Uuid::generate(), "新しい", Date{start + 1}};
    seedTag(newer);
    seedTag(older);
    HistoryStore fresh(dir.path(), HistoryStore::noLimit, executor, clock);

    EXPECT_TRUE(std::filesystem::is_directory(dir / "images"));
    EXPECT_EQ(fresh.tags(), (std::vector<CustomTag>{older, newer}));
    EXPECT_TRUE(fresh.items.get().empty()); // no record before load
}

} // namespace
} // namespace tandle::test
