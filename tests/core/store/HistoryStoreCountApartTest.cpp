// A history too large to count within a key's time is counted apart, and its applications
// grouped apart: the main thread gives the figure it gave last meanwhile, none before the first
// (never 0), and the landing is told; one a change made stale is shown, not kept.
#include "tests/core/store/HistoryStoreFixture.h"

#include <gmock/gmock.h>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class CountApart : public HistoryStoreFixture {
protected:
    void SetUp() override {
        // Thirty rows stand for a million here: ten of an editor, of which three are
        // favourites and two files, and twenty of a mail program.
        auto records = seedRecords();
        seed(records);
        openStore();
        store->setCountedAtOnceRows(10);
        // What the opening itself leaves for the background is done.
        executor.drain();
        told = store->changed.connect([this] { ++changes; });
    }
    static std::vector<ClipboardItem> seedRecords() {
        std::vector<ClipboardItem> records;
        for (int i = 0; i < 30; ++i) {
            auto record = textRecord("copy " + std::to_string(i), start + i);
            record.sourceBundleID = i < 10 ? "org.example.Editor" : "org.example.Mail";
            record.sourceAppName = i < 10 ? "Editor" : "Mail";
            record.isFavorite = i < 3;
            if (i >= 3 && i < 5) {
                record.kind = ItemKind::file;
                record.text.reset();
                record.filePath = "/tmp/file" + std::to_string(i);
                record.fileName = "file" + std::to_string(i);
            }
            records.push_back(record);
        }
        return records;
    }
    std::optional<std::int64_t> all() { return store->count(std::nullopt, ItemCategory::all); }

    int changes = 0;
    Connection told;
};

TEST_F(CountApart, TheLastFigureStandsUntilTheCountApartIsIn) {
    // Nothing of the file is counted on the main thread: no figure yet before the first count.
    EXPECT_EQ(all(), std::nullopt);
    executor.drain();
    EXPECT_GE(changes, 1);
    const auto queries = store->countQueryCount();
    EXPECT_EQ(all(), 30);
    EXPECT_EQ(store->countQueryCount(), queries) << "kept once in";

    store->addText("one more", "org.example.Editor", "Editor");
    EXPECT_EQ(all(), 30) << "the figure given last, while the new count is read apart";
    executor.drain();
    EXPECT_EQ(all(), 31);
    // Each set of rows has its own figure: none yet for the texts alone.
    EXPECT_EQ(store->count(ItemKind::text, ItemCategory::all), std::nullopt);
    executor.drain();
    EXPECT_EQ(store->count(ItemKind::text, ItemCategory::all), 29);
}

TEST_F(CountApart, TheChipsOfALargeHistoryJustOpenedReadNoFigureRatherThanZero) {
    struct Case {
        ItemCategory category;
        std::int64_t counted;
    };
    for (const Case& chip : {Case{ItemCategory::all, 30}, Case{ItemCategory::favorites, 3},
                             Case{ItemCategory::files, 2}}) {
        SCOPED_TRACE(rawValue(chip.category));
        store.reset();
        openStore();
        store->setCountedAtOnceRows(10);
        // A copy on its way to the file when the view first draws is not the whole figure.
        store->addText("fresh", "org.example.Editor", "Editor");
        EXPECT_EQ(store->count(std::nullopt, chip.category), std::nullopt);
        executor.drain();
        EXPECT_EQ(store->count(std::nullopt, chip.category),
                  chip.counted + (chip.category == ItemCategory::all ? 1 : 0));
    }
}

TEST_F(CountApart, ACountAChangeMadeStaleIsShownButCountedAgain) {
    EXPECT_EQ(all(), std::nullopt);
    // The copy comes while the count of thirty is on its way.
    store->addText("one more", "org.example.Editor", "Editor");
    executor.runBackground();
    executor.runMain();
    // The thirty counted is the last figure known, not the figure now: it is counted again.
    EXPECT_EQ(all(), 30);
    executor.drain();
    EXPECT_EQ(all(), 31);
}

TEST_F(CountApart, AFigureShownOnceAndASmallHistoryAreCountedAtOnce) {
    // The storage page's figures.
    EXPECT_EQ(store->totalCount(), 30);
    EXPECT_EQ(store->countWhole(ItemKind::text, ItemCategory::all), 28);
    store->setCountedAtOnceRows(SQLiteHistoryDatabase::countedAtOnceRows);
    EXPECT_EQ(store->count(ItemKind::text, ItemCategory::favorites), 3);
    EXPECT_EQ(store->count(ItemKind::text, ItemCategory::all), 28);
    EXPECT_THAT(store->sourceCounts(),
                UnorderedElementsAre(SourceCount{"org.example.Editor", "Editor", 10},
                                     SourceCount{"org.example.Mail", "Mail", 20}));
}

TEST_F(CountApart, TheApplicationsAreGroupedApartTheLastGroupsStandingMeanwhile) {
    // Not grouped on the main thread: none known before the first grouping lands.
    EXPECT_THAT(store->sourceCounts(), IsEmpty());
    EXPECT_EQ(executor.pendingBackground(), 1u);
    EXPECT_THAT(store->sourceCounts(), IsEmpty());
    EXPECT_EQ(executor.pendingBackground(), 1u) << "one grouping at a time";
    executor.drain();
    EXPECT_GE(changes, 1);
    const auto grouped = UnorderedElementsAre(SourceCount{"org.example.Editor", "Editor", 10},
                                              SourceCount{"org.example.Mail", "Mail", 20});
    EXPECT_THAT(store->sourceCounts(), grouped);
    EXPECT_EQ(executor.pendingBackground(), 0u) << "kept once in";

    // A copy from a new application: the groups known stand until the new ones are in, which
    // count the copy whether or not the writer has written it by then.
    store->addText("from notes", "org.example.Notes", "Notes");
    EXPECT_THAT(store->sourceCounts(), grouped);
    executor.runBackground();
    executor.runMain();
    EXPECT_THAT(store->sourceCounts(),
                UnorderedElementsAre(SourceCount{"org.example.Editor", "Editor", 10},
                                     SourceCount{"org.example.Mail", "Mail", 20},
                                     SourceCount{"org.example.Notes", "Notes", 1}));
    executor.drain();
    EXPECT_THAT(store->sourceCounts(),
                ::testing::Contains(SourceCount{"org.example.Notes", "Notes", 1}));
}

TEST_F(CountApart, AGroupingAChangeMadeStaleIsShownAndTheLaterOneFollows) {
    EXPECT_THAT(store->sourceCounts(), IsEmpty());
    // The copy comes while the grouping of thirty is on its way, and the view draws again.
    store->addText("one more", "org.example.Mail", "Mail");
    EXPECT_THAT(store->sourceCounts(), IsEmpty());
    executor.runBackground();
    executor.runMain();
    // The stale groups are the last known; the later grouping has started on its own.
    EXPECT_THAT(store->sourceCounts(),
                UnorderedElementsAre(SourceCount{"org.example.Editor", "Editor", 10},
                                     SourceCount{"org.example.Mail", "Mail", 20}));
    const int told = changes;
    executor.drain();
    EXPECT_GT(changes, told) << "the later grouping lands without another draw asking for it";
    const auto queries = store->countQueryCount();
    EXPECT_THAT(store->sourceCounts(),
                UnorderedElementsAre(SourceCount{"org.example.Editor", "Editor", 10},
                                     SourceCount{"org.example.Mail", "Mail", 21}));
    EXPECT_EQ(executor.pendingBackground(), 0u);
    EXPECT_EQ(store->countQueryCount(), queries);
}

} // namespace
} // namespace tandle::test
