#include "tests/core/store/HistoryStoreFixture.h"

#include "core/support/Unicode.h"
#include "core/text/TextStatistics.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

using namespace tandle;
using namespace tandle::test;

namespace {

// A text above HistoryStore::largeTextBytes, never read whole on the main thread.
std::string largeText() {
    std::string text;
    while (text.size() < std::size_t(HistoryStore::largeTextBytes) + 1000)
        text += "2024-03-01 12:00:00 INFO request handled, ünïcödé\n";
    return text;
}

class LargeTexts : public HistoryStoreFixture {
protected:
    void SetUp() override {
        large = largeText();
        small = std::string(700, 's') + " end";
        seed({textRecord(small, start), textRecord(large, start + 1)});
        openStore();
        listedLarge = store->items.get()[0];
        listedSmall = store->items.get()[1];
        ASSERT_TRUE(listedLarge.isTextTruncated);
        ASSERT_TRUE(listedSmall.isTextTruncated);
    }
    std::string large;
    std::string small;
    ClipboardItem listedLarge;
    ClipboardItem listedSmall;
};

// Another program's change to the history file, on a connection of its own.
void changeFromOutside(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close_v2(db);
}

bool lists(const HistoryStore& store, const Uuid& id) {
    const auto& items = store.items.get();
    return std::any_of(items.begin(), items.end(), [&id](const auto& i) { return i.id == id; });
}

} // namespace

// A large row that cannot be read whole answers why, never its listed beginning as the text; a
// row another program deleted leaves the list, one that is still there but unreadable stays.
TEST_F(LargeTexts, LoadFullTextOfARowDeletedFromOutsideAnswersItGone) {
    changeFromOutside(historyFile(),
                      "DELETE FROM items WHERE id = '" + listedLarge.id.toString() + "'");
    std::vector<FullText> answers;
    store->loadFullText(listedLarge, [&](FullText t) { answers.push_back(std::move(t)); });
    EXPECT_TRUE(lists(*store, listedLarge.id)); // until the answer comes
    executor.drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (FullText{FullText::Outcome::rowGone, {}}));
    EXPECT_FALSE(lists(*store, listedLarge.id));
    EXPECT_TRUE(lists(*store, listedSmall.id));
}

TEST_F(LargeTexts, LoadFullTextOfARowThatCannotBeReadAnswersTheReadFailed) {
    changeFromOutside(historyFile(), "UPDATE items SET text = NULL WHERE id = '" +
                                         listedLarge.id.toString() + "'");
    std::vector<FullText> answers;
    store->loadFullText(listedLarge, [&](FullText t) { answers.push_back(std::move(t)); });
    executor.drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (FullText{FullText::Outcome::readFailed, {}}));
    EXPECT_TRUE(lists(*store, listedLarge.id));
}

TEST_F(LargeTexts, OnlyACutRecordWithALargeStoredTextIsLarge) {
    EXPECT_TRUE(store->fullTextIsLarge(listedLarge));
    EXPECT_FALSE(store->fullTextIsLarge(listedSmall));
    ClipboardItem whole = listedLarge;
    whole.isTextTruncated = false; // held whole already: nothing to read
    EXPECT_FALSE(store->fullTextIsLarge(whole));
    EXPECT_EQ(store->storedTextBytes(listedLarge), std::int64_t(large.size()));
}

// A small text is read during the call, as fullText would; a large one in the background,
// answered on the main queue.
TEST_F(LargeTexts, WithFullTextHoldsTheMainQueueOnlyForASmallText) {
    std::vector<FullText> answers;
    const auto answer = [&answers](FullText text) { answers.push_back(std::move(text)); };
    store->withFullText(listedSmall, answer);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], FullText::of(small));
    EXPECT_EQ(executor.pendingBackground(), 0u);

    store->withFullText(listedLarge, answer);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(executor.pendingBackground(), 1u);
    executor.runBackground();
    EXPECT_EQ(answers.size(), 1u);
    executor.runMain();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], FullText::of(large));
}

TEST_F(LargeTexts, TextHeadReadsTheBeginningOnly) {
    const auto head = store->textHead(listedLarge, 1000);
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->isCut);
    EXPECT_EQ(head->text, large.substr(0, head->text.size()));
    EXPECT_EQ(unicode::graphemeCount(head->text), 1000u);

    std::optional<TextHead> later;
    store->loadTextHead(listedSmall, 100'000, [&later](std::optional<TextHead> h) { later = h; });
    executor.drain();
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->isCut);
    EXPECT_EQ(later->text, small);

    // Gone from the file, the listed beginning stands, still cut.
    SQLiteHistoryDatabase other(dir / "history.sqlite3");
    ASSERT_FALSE(other.open());
    other.deleteItem(listedSmall.id);
    const auto gone = store->textHead(listedSmall, 100'000);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->text, *listedSmall.text);
    EXPECT_TRUE(gone->isCut);
}

// The whole text comes a piece at a time in the background, never whole in memory; counted
// that way it gives the statistics of the whole text.
TEST_F(LargeTexts, ScanFullTextHandsOverTheWholeTextInPieces) {
    std::vector<std::size_t> sizes;
    std::string joined;
    TextStatisticsCounter counter(100'000);
    std::optional<bool> complete;
    store->scanFullText(
        listedLarge,
        [&](std::string_view part) {
            sizes.push_back(part.size());
            joined += part;
            counter.add(part);
            return true;
        },
        [&complete](bool done) { complete = done; });
    EXPECT_TRUE(sizes.empty());
    executor.runBackground();
    EXPECT_FALSE(complete); // answered on the main queue
    executor.runMain();
    EXPECT_EQ(complete, true);
    EXPECT_EQ(joined, large);
    EXPECT_THAT(sizes, ::testing::Each(::testing::Le(HistoryStore::scanPieceBytes)));
    EXPECT_EQ(counter.finish(), TextStatistics::compute(large, 100'000));

    // Stopped by the part: not complete.
    store->scanFullText(
        listedLarge, [](std::string_view) { return false; },
        [&complete](bool done) { complete = done; });
    executor.drain();
    EXPECT_EQ(complete, false);
}

// A preview's scan is wanted only by the running program: the end stops it between two pieces
// and nothing is answered.
TEST_F(HistoryStoreFixture, ScanFullTextStopsAtTheEndAndAnswersNothing) {
    std::string whole;
    while (whole.size() < 3 * HistoryStore::scanPieceBytes)
        whole += "2024-03-01 12:00:00 INFO request handled, \u00FCn\u00EFc\u00F6d\u00E9\n";
    seed({textRecord(whole, start)});
    openStore();
    const ClipboardItem listed = store->items.get().front();
    ASSERT_TRUE(listed.isTextTruncated);
    std::size_t parts = 0;
    std::optional<bool> complete;
    int asked = 0;
    // Once to begin, once before the first piece, then the end.
    executor.ending = [&asked] { return ++asked > 2; };
    store->scanFullText(
        listed,
        [&parts](std::string_view) {
            ++parts;
            return true;
        },
        [&complete](bool done) { complete = done; });
    executor.drain();
    EXPECT_EQ(parts, 1u);
    EXPECT_FALSE(complete);
}

// A large text outside the window comes as a page lists it; a small one whole, as before.
TEST_F(LargeTexts, ItemBeyondTheWindowGivesALargeTextAsListed) {
    auto far = textRecord(large + " far", start - 100);
    auto near = textRecord(small + " near", start - 99);
    seed({far, near});
    seedTexts(40);
    openStore();
    const auto farItem = store->item(far.id);
    ASSERT_TRUE(farItem);
    EXPECT_TRUE(farItem->isTextTruncated);
    EXPECT_EQ(farItem->text, unicode::graphemePrefix(large, 500));
    EXPECT_EQ(store->item(near.id)->text, small + " near");
    EXPECT_EQ(store->fullText(*farItem), large + " far");
}

// An edit to a large text leaves the window its beginning: the database holds the text, once
// the worker has written it.
TEST_F(LargeTexts, EditToALargeTextKeepsItsBeginningInTheWindow) {
    const std::string edited = large + " edited";
    store->updateText(listedSmall, edited);
    const ClipboardItem& listed = store->items.get()[1];
    EXPECT_TRUE(listed.isTextTruncated);
    EXPECT_EQ(listed.text, unicode::graphemePrefix(edited, 500));
    executor.drain();
    EXPECT_TRUE(storedRow(listedSmall.id)->text == edited);
    EXPECT_TRUE(store->fullText(listed) == edited);
}

// The complete text of a large record for a drag: read in the background into a future.
TEST_F(LargeTexts, LargeFullTextIsAFutureOnlyForALargeText) {
    EXPECT_EQ(store->largeFullText(listedSmall), std::nullopt);
    auto later = store->largeFullText(listedLarge);
    ASSERT_TRUE(later);
    EXPECT_NE(later->wait_for(std::chrono::seconds(0)), std::future_status::ready);
    executor.runBackground();
    ASSERT_EQ(later->wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(later->get(), large);
}
