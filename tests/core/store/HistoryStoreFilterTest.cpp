/*
 * Checks which lists the store keeps, when it reads them again, and which records each filter
 * selects. The caching tests compare pageQueryCount before and after a call, so a kept answer is
 * told from a fresh read even when both hold the same rows. FilterCacheDrop applies one change per
 * case to a store that already holds a search. The Filters fixture seeds ten labelled records, and
 * the Search and Category cases compare sets of those labels. Rows are seeded before openStore,
 * since the store loads its window there.
 */
#include "tests/core/store/HistoryStoreFixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace tandle::test {
namespace {

using FilterCache = HistoryStoreFixture;

TEST_F(FilterCache, RepeatedCallsRunOneQueryAndAnnounceNothing) {
    seedTexts(40);
    openStore();
    // One counter takes both signals, so a filtered call that emits either of them fails the test.
    int emissions = 0;
    auto onItems = store->items.changed.connect([&](const auto&) { ++emissions; });
    auto onStore = store->changed.connect([&] { ++emissions; });
    const auto before = store->pageQueryCount();

    const auto first = store->filtered("item 1", ItemCategory::all);
    const auto second = store->filtered("item 1", ItemCategory::all);
    // Blanks around the query and an empty application name mean the same filter as the two calls
    // above, so this one is served from the kept list too.
    const auto padded = store->filtered(" item 1\n\t", ItemCategory::all, std::nullopt,
                                        std::nullopt, std::string());

    EXPECT_EQ(store->pageQueryCount(), before + 1);
    EXPECT_EQ(first.size(), 11u); // "item 1" and "item 10" to "item 19"
    EXPECT_EQ(second, first);
    EXPECT_EQ(padded, first);
    EXPECT_EQ(emissions, 0);
}

TEST_F(FilterCache, EmptyFilterServesTheWindowAndKeepsTheCache) {
    seedTexts(40);
    openStore();
    store->filtered("item 1", ItemCategory::all);
    // Taken after the first search, so that search's own query is not counted.
    const auto before = store->pageQueryCount();

    EXPECT_EQ(store->filtered("", ItemCategory::all), store->items.get());
    // U+3000 is the ideographic space: trimming has to know Unicode white space, not just the
    // ASCII blanks.
    EXPECT_EQ(store->filtered(" \n\u3000", ItemCategory::all), store->items.get());
    EXPECT_EQ(store->filtered("", ItemCategory::all, std::nullopt, std::nullopt, ""),
              store->items.get());
    // The same search as at the start. Had the empty filters between replaced the kept list, this
    // call would need a second query and the count would rise.
    store->filtered("item 1", ItemCategory::all);

    EXPECT_EQ(store->pageQueryCount(), before);
}

// A copy on top of the history takes its place in a list of an application or category without
// a search, as a read of it would list it, and the list is not read again: at a large history
// that read sorts every row of the application on the main thread.
TEST_F(FilterCache, ACopyTakesItsPlaceInAnApplicationsListWithoutARead) {
    std::vector<ClipboardItem> records;
    // Odd rows come from Mail and even ones from Editor, so the newest row, 39, heads the mail's
    // list, followed by 37 and 35.
    for (int i = 0; i < 40; ++i) {
        auto record = textRecord("row " + std::to_string(i), start + i);
        record.sourceBundleID = i % 2 ? "org.example.Mail" : "org.example.Editor";
        record.sourceAppName = i % 2 ? "Mail" : "Editor";
        records.push_back(record);
    }
    seed(records);
    openStore();
    const std::optional<std::string> mail = "org.example.Mail";
    // Copies the texts out, so that a list taken now can be compared with one read later.
    const auto listed = [&] {
        std::vector<std::string> texts;
        for (const auto& row :
             store->filtered("", ItemCategory::all, std::nullopt, std::nullopt, mail))
            texts.push_back(row.text.value_or(""));
        return texts;
    };
    // The reset drops the kept list, so the listing after it has to come from a query. It is the
    // yardstick for the list that was kept up to date in place.
    const auto readAfresh = [&] {
        store->resetToInitialPage();
        return listed();
    };
    int told = 0;
    auto onStore = store->changed.connect([&] { ++told; });
    ASSERT_EQ(listed().front(), "row 39");
    // The listing just above made the one read this list needs. The four copies below must not add
    // to the count.
    const auto reads = store->pageQueryCount();

    clock.advance(1);
    store->addText("new from mail", mail, "Mail");
    // The list is changed without a read, but listeners still have to hear of it, or a view would
    // go on showing the old rows.
    EXPECT_GE(told, 1);
    clock.advance(1);
    store->addText("new from the editor", "org.example.Editor", "Editor");
    // Copied again from the editor: it leaves the mail's list.
    clock.advance(1);
    store->addText("row 37", "org.example.Editor", "Editor");
    // Copied again from the mail: it moves to the top.
    clock.advance(1);
    store->addText("row 35", mail, "Mail");
    const auto shown = listed();
    EXPECT_EQ(store->pageQueryCount(), reads);
    // From 39, 37, 35, 33 and so on, the copies put "new from mail" on top, take 37 out and lift
    // 35 above both. The editor's new text never enters.
    EXPECT_EQ(std::vector(shown.begin(), shown.begin() + 3),
              (std::vector<std::string>{"row 35", "new from mail", "row 39"}));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "row 37"), 0);
    // Compared twice: first while the writes of the copies may still be queued, then once settle
    // has run them. The list must agree with a fresh read in both states.
    EXPECT_EQ(shown, readAfresh());
    settle();
    EXPECT_EQ(shown, readAfresh());

    // A search's list is read again.
    store->filtered("row", ItemCategory::all, std::nullopt, std::nullopt, mail);
    const auto searched = store->pageQueryCount();
    clock.advance(1);
    store->addText("row from mail", mail, "Mail");
    EXPECT_EQ(
        store->filtered("row", ItemCategory::all, std::nullopt, std::nullopt, mail).front().text,
        "row from mail");
    EXPECT_GT(store->pageQueryCount(), searched);
}

// With a cap, the row a copy makes room for leaves the filtered list the copy joined.
TEST_F(FilterCache, ARowLetGoForACopyLeavesTheFilteredList) {
    std::vector<ClipboardItem> records;
    for (int i = 0; i < 3; ++i) {
        auto record = textRecord("row " + std::to_string(i), start + i);
        record.sourceBundleID = "org.example.Mail";
        records.push_back(record);
    }
    seed(records);
    // The cap equals the number of seeded rows, so a single copy is enough to push out the oldest,
    // "row 0".
    openStore(3);
    const std::optional<std::string> mail = "org.example.Mail";
    const auto listed = [&] {
        std::vector<std::string> texts;
        for (const auto& row :
             store->filtered("", ItemCategory::all, std::nullopt, std::nullopt, mail))
            texts.push_back(row.text.value_or(""));
        return texts;
    };
    ASSERT_EQ(listed().size(), 3u);
    clock.advance(1);
    store->addText("new from mail", mail, "Mail");
    EXPECT_EQ(listed(), (std::vector<std::string>{"new from mail", "row 2", "row 1"}));
}

// One way to change the history. The name becomes part of the test's name, so it must be unique
// and hold only letters and digits.
struct Change {
    const char* name;
    std::function<void(HistoryStore&)> apply;
};

// GoogleTest finds this by its name and signature. Without it a failing case would be printed as
// the raw bytes of the struct.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class FilterCacheDrop : public HistoryStoreFixture, public ::testing::WithParamInterface<Change> {};

TEST_P(FilterCacheDrop, NextFilteredCallReadsAfresh) {
    seedTexts(40);
    openStore();
    store->filtered("item", ItemCategory::all);
    clock.advance(10);

    GetParam().apply(*store);
    // Counted after the change, which may run queries of its own. Only the read made by the next
    // filtered call is measured.
    const auto after = store->pageQueryCount();
    const auto& list = store->filtered("item", ItemCategory::all);

    EXPECT_EQ(store->pageQueryCount(), after + 1);
    // The list read afresh starts with what the window starts with.
    ASSERT_FALSE(list.empty());
    // Every seeded text and "item new" contain "item", so search and window must start with the
    // same record. A stale list would show in the id after a bump, in the star after a toggle, or
    // in the application's name after a change of source.
    EXPECT_EQ(list.front().id, store->items.get().front().id);
    EXPECT_EQ(list.front().isFavorite, store->items.get().front().isFavorite);
    EXPECT_EQ(list.front().sourceAppName, store->items.get().front().sourceAppName);
}

// The window holds the newest 30 of the 40 rows, "item 10" to "item 39". So "item 30" is bumped
// from within it and "item 0" from outside. Copying the newest again moves no row, yet it must
// drop the kept list as well.
INSTANTIATE_TEST_SUITE_P(
    EveryChange, FilterCacheDrop,
    ::testing::Values(
        Change{"NewText", [](HistoryStore& s) { s.addText("item new", std::nullopt, {}); }},
        Change{"BumpInWindow", [](HistoryStore& s) { s.addText("item 30", std::nullopt, {}); }},
        Change{"BumpOutsideWindow", [](HistoryStore& s) { s.addText("item 0", std::nullopt, {}); }},
        Change{"RecopyOfNewest",
               [](HistoryStore& s) { s.addText("item 39", std::nullopt, std::nullopt); }},
        Change{"SourceOfNewest",
               [](HistoryStore& s) { s.addText("item 39", "com.example.mail", "Mail"); }},
        Change{"Star", [](HistoryStore& s) { s.toggleFavorite(s.items.get().front()); }},
        Change{"Reset", [](HistoryStore& s) { s.resetToInitialPage(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Records for the filters: labels name them, since images and files carry no text.
class Filters : public HistoryStoreFixture {
protected:
    void SetUp() override {
        work = CustomTag{Uuid::generate(), "Projekt Ω", Date{start}};
        double t = start;
        // Dates each record one later than the one before, so `records` runs from oldest to
        // newest. The record is taken by value: the date is set on the stored copy, not on the
        // caller's variable.
        auto add = [&](const std::string& label, ClipboardItem record) {
            record.createdAt = Date{t++};
            labels[record.id] = label;
            records.push_back(record);
        };
        // The date 0 is a filler that `add` replaces. What the other kinds need from textRecord is
        // a fresh id.
        auto text = [](std::string value) { return textRecord(std::move(value), 0); };

        // The needle starts at character 522, beyond the 500 that a listed row carries, so only a
        // search of the whole text finds it.
        auto longText = text(std::string(520, 'a') + " needle-beyond");
        add("long", longText);
        auto image = text("");
        image.kind = ItemKind::image;
        image.text.reset();
        image.ocrText = "Invoice total 42";
        image.imageFilename = image.id.toString() + ".png";
        image.sourceBundleID = "com.example.shot";
        image.sourceAppName = "Screenshot";
        add("image", image);
        auto file = text("");
        file.kind = ItemKind::file;
        file.text.reset();
        file.filePath = "/home/user/Документы/report.pdf";
        file.fileName = "report.pdf";
        file.sourceBundleID = "com.example.files";
        file.sourceAppName = "Files";
        add("file", file);
        auto tagged = text("meeting notes");
        tagged.folderID = work.id;
        add("tagged", tagged);
        auto starred = text("starred abc lower");
        starred.isFavorite = true;
        starred.sourceBundleID = "com.example.browser";
        starred.sourceAppName = "Safari";
        add("starred", starred);
        add("french", text("école du soir"));
        add("hebrew", text("שלום עולם"));
        add("emoji", text("party 🎉 time"));
        auto starredTagged = text("both");
        starredTagged.isFavorite = true;
        starredTagged.folderID = work.id;
        add("starredTagged", starredTagged);
        auto emptySource = text("empty source");
        // An application that is present but empty, unlike the rows with none. No case expects
        // this row, so it fails any case whose filter lets it in.
        emptySource.sourceBundleID = "";
        add("emptySource", emptySource);

        seed(records);
        // A row holds just the tag's id. The tag itself has to be stored too, or a search for its
        // name would find nothing.
        seedTag(work);
        openStore();
    }

    // A set, so neither order nor repeats are compared. A record the fixture did not seed makes
    // at() throw.
    std::set<std::string> labelsOf(const std::vector<ClipboardItem>& list) {
        std::set<std::string> out;
        for (const auto& record : list)
            out.insert(labels.at(record.id));
        return out;
    }

    CustomTag work;
    std::vector<ClipboardItem> records;
    std::map<Uuid, std::string> labels;
};

struct SearchCase {
    const char* name;
    const char* query;
    std::set<std::string> expected;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class Search : public Filters, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, FindsTheQueryAnywhereInTheSixSearchedValues) {
    EXPECT_EQ(labelsOf(store->search(GetParam().query)), GetParam().expected);
}

// Each query is meant to be found in a particular value: "Документы" is in the file's folder but
// not its name, and "safari" only in an application's name. "  meeting\n" occurs nowhere as it
// stands, so it matches only once trimmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    ::testing::Values(SearchCase{"PastCharacter500", "needle-beyond", {"long"}},
                      SearchCase{"OcrText", "invoice", {"image"}},
                      SearchCase{"TagName", "projekt", {"tagged", "starredTagged"}},
                      SearchCase{"NonLatinTagName", "Ω", {"tagged", "starredTagged"}},
                      SearchCase{"FilePath", "Документы", {"file"}},
                      SearchCase{"FileNameUpperCase", "REPORT.PDF", {"file"}},
                      SearchCase{"SourceAppName", "safari", {"starred"}},
                      SearchCase{"AsciiCapitalsFold", "ABC", {"starred"}},
                      SearchCase{"NonAsciiCapitalsFold", "ÉCOLE", {"french"}},
                      SearchCase{"NonAsciiExact", "école", {"french"}},
                      SearchCase{"RightToLeft", "עולם", {"hebrew"}},
                      SearchCase{"Emoji", "🎉", {"emoji"}},
                      SearchCase{"BlanksAroundAreNotSearched", "  meeting\n", {"tagged"}},
                      SearchCase{"NoMatch", "zzz", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Filters, WhiteSpaceOnlyQueryIsTheEmptyFilter) {
    const auto before = store->pageQueryCount();
    // Compares addresses: the blank query must return the window itself, not an equal copy of it.
    EXPECT_EQ(&store->search(" \n\t "), &store->items.get());
    EXPECT_EQ(store->pageQueryCount(), before);
}

struct CategoryCase {
    const char* name;
    ItemCategory category;
    // A flag rather than an id, because the parameters are built before SetUp generates the tag's
    // id. The test looks up work.id when it runs.
    bool byTag;
    std::optional<std::string> app;
    std::set<std::string> expected;
};

void PrintTo(const CategoryCase& c, std::ostream* os) {
    *os << c.name;
}

class Category : public Filters, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(Category, SelectsItsRecords) {
    const auto& c = GetParam();
    const auto tag = c.byTag ? std::optional<Uuid>(work.id) : std::nullopt;
    EXPECT_EQ(labelsOf(store->filtered("", c.category, std::nullopt, tag, c.app)), c.expected);
}

// "TagIgnoresCategory" lists "tagged", which is not starred, so a given tag sets the category
// aside. An application does not: the one file from com.example.files is not starred, and together
// the two conditions select nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Category,
    ::testing::Values(
        CategoryCase{"Favorites", ItemCategory::favorites, false, {}, {"starred", "starredTagged"}},
        CategoryCase{"Images", ItemCategory::images, false, {}, {"image"}},
        CategoryCase{"Files", ItemCategory::files, false, {}, {"file"}},
        CategoryCase{"Tags", ItemCategory::tags, false, {}, {"tagged", "starredTagged"}},
        CategoryCase{
            "TagIgnoresCategory", ItemCategory::favorites, true, {}, {"tagged", "starredTagged"}},
        CategoryCase{"Application", ItemCategory::all, false, "com.example.files", {"file"}},
        CategoryCase{
            "ApplicationAndCategory", ItemCategory::favorites, false, "com.example.files", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Filters, TagIDWinsOverFolderID) {
    // The folder id is freshly generated and matches no record. If it were used, alone or along
    // with the tag, the list would be empty.
    const auto& list =
        store->filtered("", ItemCategory::all, Uuid::generate(), work.id, std::nullopt);
    EXPECT_EQ(labelsOf(list), (std::set<std::string>{"tagged", "starredTagged"}));
    EXPECT_EQ(labelsOf(store->filtered("", ItemCategory::all, work.id)),
              (std::set<std::string>{"tagged", "starredTagged"}));
}

TEST_F(Filters, FilteredPagesCarryCutTextsAndNoOcrText) {
    const auto& list = store->search("needle-beyond");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list.front().isTextTruncated);
    EXPECT_EQ(list.front().text, std::string(500, 'a'));
    // The row was found by words its cut text does not show. All 534 characters, 520 letters and
    // the 14 of " needle-beyond", come from fullText. records.front() is that row, as it was added
    // first.
    EXPECT_EQ(store->fullText(list.front()), records.front().text);
    const auto& images = store->search("invoice");
    ASSERT_EQ(images.size(), 1u);
    // The image matched by this very text, yet the listed row leaves it out.
    EXPECT_FALSE(images.front().ocrText);
}

} // namespace
} // namespace tandle::test
