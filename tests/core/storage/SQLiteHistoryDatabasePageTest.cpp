/*
 * Stores small sets of items through the fixture's `db`, reads them back a page at a time and
 * checks what comes out. The paging tests walk the history by handing an item of one page back as
 * the cursor for the next, and compare the ids collected with the order `fetchAll` gives. Others
 * check which rows a filter or a search lets through, and how much of a long text a page shows,
 * with the stored value read separately to prove it was not shortened. The last two measure
 * memory, so there the order of filling, measuring and releasing matters.
 */
#include "tests/core/storage/HistoryFixture.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <set>

using namespace tandle;
using namespace tandle::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::string_literals;

namespace {

// `times` counts units, not bytes: 500 of a two-byte Hebrew letter make 1000 bytes. Zero or less
// gives an empty string.
std::string repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Ten items where runs share a created_at, so only the id orders them.
std::vector<ClipboardItem> itemsWithTies() {
    std::vector<ClipboardItem> items;
    // The runs are three, one, four and two long, so page ends fall both inside and between them.
    // Size 2 cuts the run at 5.0, size 3 ends exactly after it and then cuts the run at 3.0, and
    // size 4 gives that run a page of its own.
    for (double at : {5.0, 5.0, 5.0, 4.0, 3.0, 3.0, 3.0, 3.0, 2.0, 2.0})
        items.push_back(textItem("t", at));
    return items;
}

} // namespace

// The row is there throughout, as the last check shows, so the empty pages come from the limit
// alone. A negative limit needs its own check because SQLite takes a negative LIMIT as no limit.
TEST_F(HistoryDatabaseTest, PageLimitBelowOneGivesNothing) {
    db->insert(textItem("a", 1));
    EXPECT_THAT(page(0), IsEmpty());
    EXPECT_THAT(page(-5), IsEmpty());
    EXPECT_EQ(page(1).size(), 1u);
}

TEST_F(HistoryDatabaseTest, PagingOlderAcrossEqualTimesNeitherRepeatsNorSkips) {
    db->insertBatch(itemsWithTies());
    // The reference order comes from the database, so the test fixes no order among equal times,
    // only that paging agrees with `fetchAll`.
    const auto all = idsOf(db->fetchAll());
    for (int size : {1, 2, 3, 4}) {
        std::vector<Uuid> seen;
        std::optional<ClipboardItem> cursor;
        // The cursor's own item must stay out of the next page: at size 1 a page that included it
        // would return the same item for ever and the loop would not end.
        for (auto chunk = page(size); !chunk.empty(); chunk = page(size, cursor)) {
            EXPECT_LE(chunk.size(), static_cast<std::size_t>(size));
            for (const auto& item : chunk)
                seen.push_back(item.id);
            // Pages are newest first, so the last item is the oldest one seen. At size 4 the
            // cursors stand at 4.0, 3.0 and 2.0, and the fourth page is empty.
            cursor = chunk.back();
        }
        EXPECT_EQ(seen, all) << "page size " << size;
    }
}

TEST_F(HistoryDatabaseTest, PagingNewerAcrossEqualTimesComesBackNewestFirst) {
    db->insertBatch(itemsWithTies());
    const auto all = idsOf(db->fetchAll());
    for (int size : {1, 3, 4}) {
        std::vector<Uuid> seen; // built oldest to newest from pages that are newest first
        // The walk starts at the oldest item, which is added by hand because no page newer than it
        // will contain it. The other nine then arrive as 4, 4 and 1 at size 4.
        std::optional<ClipboardItem> cursor = db->fetch(all.back());
        seen.push_back(all.back());
        for (auto chunk = page(size, std::nullopt, cursor); !chunk.empty();
             chunk = page(size, std::nullopt, cursor)) {
            // Each page is walked backwards to keep `seen` rising in age order, and its front, the
            // newest item, becomes the next cursor. Taking the back instead would fetch items
            // already seen.
            for (auto it = chunk.rbegin(); it != chunk.rend(); ++it)
                seen.push_back(it->id);
            cursor = chunk.front();
        }
        EXPECT_EQ(std::vector<Uuid>(seen.rbegin(), seen.rend()), all) << "page size " << size;
    }
}

TEST_F(HistoryDatabaseTest, NewerPageHoldsTheNearestNewerItems) {
    std::vector<ClipboardItem> items;
    for (int i = 0; i < 6; ++i)
        items.push_back(textItem(std::to_string(i), i));
    db->insertBatch(items);
    // Item 1 has items 2 to 5 above it. The page must be 3 and 2, not the newest pair 5 and 4, or
    // a reader moving up would jump over the two in between.
    EXPECT_THAT(idsOf(page(2, std::nullopt, items[1])), ElementsAre(items[3].id, items[2].id));
    // With both cursors only the older-than one counts.
    EXPECT_THAT(idsOf(page(2, items[4], items[1])), ElementsAre(items[3].id, items[2].id));
}

TEST_F(HistoryDatabaseTest, PagesFilterByApplicationTagAndCategory) {
    // This tag is never passed to `insertFolder`, so the tag filter and the tags category have to
    // find the image by its `folderID` alone.
    const CustomTag work{Uuid::generate(), "Work", Date{1}};
    auto mailText = textItem("mail", 6);
    mailText.sourceBundleID = "mail";
    auto favorite = textItem("fav", 5);
    favorite.isFavorite = true;
    auto taggedImage = imageItem("i.png", 3, 4);
    taggedImage.folderID = work.id;
    auto file = fileItem("/f", 3);
    auto emptySource = textItem("e", 2);
    emptySource.sourceBundleID = "";
    db->insertBatch({mailText, favorite, taggedImage, file, emptySource});

    // The limit of 30 is well above the five rows and there is no search text or cursor, so only
    // the three filters decide what is returned.
    auto ids = [&](std::optional<std::string> app, std::optional<Uuid> tag, ItemCategory c) {
        return idsOf(db->fetchPage(30, app, tag, c, "", std::nullopt, std::nullopt));
    };
    EXPECT_THAT(ids("mail", std::nullopt, ItemCategory::all), ElementsAre(mailText.id));
    // Were the empty string compared with the source, the item from "mail" at least would drop
    // out.
    EXPECT_EQ(ids("", std::nullopt, ItemCategory::all).size(), 5u); // empty filter adds nothing
    EXPECT_THAT(ids(std::nullopt, std::nullopt, ItemCategory::favorites), ElementsAre(favorite.id));
    EXPECT_THAT(ids(std::nullopt, std::nullopt, ItemCategory::images), ElementsAre(taggedImage.id));
    EXPECT_THAT(ids(std::nullopt, std::nullopt, ItemCategory::files), ElementsAre(file.id));
    EXPECT_THAT(ids(std::nullopt, std::nullopt, ItemCategory::tags), ElementsAre(taggedImage.id));
    // A tag filter makes the category irrelevant.
    EXPECT_THAT(ids(std::nullopt, work.id, ItemCategory::files), ElementsAre(taggedImage.id));
    // Application and tag must both hold: the one item from "mail" has no tag.
    EXPECT_THAT(ids("mail", work.id, ItemCategory::all), IsEmpty());
}

TEST_F(HistoryDatabaseTest, SearchLooksAtEveryFieldTrimmedAndFoldsCase) {
    const CustomTag tag{Uuid::generate(), "Project Ω", Date{1}};
    db->insertFolder(tag);
    // The needle starts after 600 characters, beyond the 500 a page shows, so the search has to
    // look at the stored text and not at the shortened one.
    auto longText = textItem(repeat("x", 600) + "NeedleAtTheEnd", 9);
    auto ocr = imageItem("o.png", 1, 8);
    ocr.ocrText = "Invoice TOTAL";
    auto file = fileItem("/srv/Reports/q3.pdf", 7);
    auto app = textItem("plain", 6);
    app.sourceAppName = "Text Editor";
    auto tagged = textItem("in a tag", 5);
    tagged.folderID = tag.id;
    auto greek = textItem("ΑΒΓ", 4);
    // Its `folderID` names no stored tag. The blank search below must still count it among the
    // seven, which a join that dropped rows without a tag would not do.
    auto orphanTag = textItem("tag gone", 3);
    orphanTag.folderID = Uuid::generate();
    db->insertBatch({longText, ocr, file, app, tagged, greek, orphanTag});

    EXPECT_THAT(idsOf(search("needleattheend")), ElementsAre(longText.id));
    EXPECT_THAT(idsOf(search("total")), ElementsAre(ocr.id));
    EXPECT_THAT(idsOf(search("Q3.PDF")), ElementsAre(file.id));
    EXPECT_THAT(idsOf(search("reports/")), ElementsAre(file.id));
    EXPECT_THAT(idsOf(search("  text editor \n")), ElementsAre(app.id));
    EXPECT_THAT(idsOf(search("project Ω")), ElementsAre(tagged.id));
    EXPECT_THAT(idsOf(search("ΑΒΓ")), ElementsAre(greek.id));
    // SQLite's built-in `LIKE` and `lower` fold ASCII letters only, so this match needs folding
    // that knows other alphabets.
    EXPECT_THAT(idsOf(search("αβγ")), ElementsAre(greek.id));
    EXPECT_EQ(search(" \t\n").size(), 7u);
    // The trimmed query is matched as one string. Split into words it would find `app`, since
    // "Text Editor" contains "text", "editor" and also "x".
    EXPECT_THAT(search("text editor x"), IsEmpty());
}

TEST_F(HistoryDatabaseTest, PageItemsNeverCarryOcrText) {
    auto image = imageItem("i.png", 1, 1);
    image.ocrText = "words";
    db->insert(image);
    ASSERT_EQ(page(1).size(), 1u);
    EXPECT_EQ(page(1)[0].ocrText, std::nullopt);
    EXPECT_EQ(db->fetch(image.id)->ocrText, "words");
}

struct CutCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string stored;
    std::string shown; // the page's text
    bool truncated;
};

// GoogleTest calls this to describe a parameter. Printing the name keeps texts of up to about
// 140,000 bytes out of the output.
void PrintTo(const CutCase& cut, std::ostream* out) {
    *out << cut.name;
}

// The fixture is already a GoogleTest test class, so the parameter comes from
// `WithParamInterface`; `TestWithParam` would bring in a second `Test` base.
class PageTextCut : public HistoryDatabaseTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(PageTextCut, ShowsAtMost500CharactersAndFlagsEveryShortenedText) {
    const auto& cut = GetParam();
    const auto item = textItem(cut.stored, 1);
    db->insert(item);
    const auto items = page(1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, cut.shown);
    EXPECT_EQ(items[0].isTextTruncated, cut.truncated);
    // Whatever the page shows, the whole text stays stored and a shortened one is flagged.
    EXPECT_EQ(db->fetchFullText(item.id), cut.stored);
    // Also checks the table itself: a case whose flag disagrees with its two texts fails here.
    EXPECT_EQ(items[0].isTextTruncated, cut.shown != cut.stored);
}

const std::string acute = "e\u0301";              // two code points, one character
const std::string thumb = "\U0001F44D\U0001F3FD"; // thumbs up with a skin tone: two code points
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // five code points
// A family with skin tones: seven code points joined by three ZWJs, 41 bytes, one character.
const std::string toned = "\U0001F468\U0001F3FB\u200D\U0001F469\U0001F3FB\u200D\U0001F467"
                          "\U0001F3FB\u200D\U0001F466\U0001F3FB";
// One character of 20,001 code points: more than the first reads of a head look at for 500
// characters, read whole all the same.
const std::string heavy = "a" + repeat("\u0301", 20000);
// One character longer than a listing reads of a row: left out, and the text flagged.
const std::string endless = "a" + repeat("\u0301", 70000);

// The limit counts characters as a reader sees them, not bytes or code points: 101 families are
// 505 code points and stay whole. CR LF counts as one, so "a\r\n" is two characters and 250 of
// them fill the limit. A shown text can be empty and still be flagged, so empty does not mean
// nothing is stored. The `s` suffix in the last case keeps all five bytes, where a plain literal
// would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, PageTextCut,
    ::testing::Values(
        CutCase{"empty", "", "", false},
        CutCase{"ascii_500", repeat("a", 500), repeat("a", 500), false},
        CutCase{"ascii_501", repeat("a", 501), repeat("a", 500), true},
        CutCase{"hebrew_500", repeat("\u05E9", 500), repeat("\u05E9", 500), false},
        CutCase{"arabic_501", repeat("\u0628", 501), repeat("\u0628", 500), true},
        CutCase{"combining_250_in_500_code_points", repeat(acute, 250), repeat(acute, 250), false},
        CutCase{"combining_500_code_points_plus_one", repeat(acute, 250) + "z",
                repeat(acute, 250) + "z", false},
        CutCase{"ascii_499_and_combining_is_500_characters", repeat("a", 499) + acute,
                repeat("a", 499) + acute, false},
        CutCase{"combining_500_characters", repeat(acute, 500), repeat(acute, 500), false},
        CutCase{"combining_501_characters", repeat(acute, 501), repeat(acute, 500), true},
        CutCase{"emoji_501", repeat("\U0001F600", 501), repeat("\U0001F600", 500), true},
        CutCase{"skin_tone_emoji_300", repeat(thumb, 300), repeat(thumb, 300), false},
        CutCase{"skin_tone_emoji_501", repeat(thumb, 501), repeat(thumb, 500), true},
        CutCase{"family_emoji_101", repeat(family, 101), repeat(family, 101), false},
        CutCase{"toned_family_500", repeat(toned, 500), repeat(toned, 500), false},
        CutCase{"toned_family_501", repeat(toned, 501), repeat(toned, 500), true},
        // The first bytes read end inside the 501st character, and then inside the 500th.
        CutCase{"ascii_then_thumb_at_the_first_bytes", repeat("a", 500) + thumb + "z",
                repeat("a", 500), true},
        CutCase{"thumb_inside_the_first_bytes", repeat("a", 499) + thumb + repeat("b", 3000),
                repeat("a", 499) + thumb, true},
        CutCase{"crlf_600", repeat("a\r\n", 300), repeat("a\r\n", 250), true},
        CutCase{"character_longer_than_the_first_reads", heavy + "z", heavy + "z", false},
        CutCase{"character_longer_than_a_listing_reads", "xy" + endless + "z", "xy", true},
        CutCase{"first_character_longer_than_a_listing_reads", endless, "", true},
        CutCase{"nul_byte", "ab\0cd"s, "ab\0cd"s, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A page reads the beginning of a text, never the whole value: SQLite copies a value whole for
// any SQL function of it, substr and length included, which its own allocations show.
TEST_F(HistoryDatabaseTest, PageReadsOnlyTheBeginningOfALargeText) {
    const std::string large = repeat("line of a large log\n", 400'000); // 8 MB
    const auto item = textItem(large, 2);
    db->insert(item);
    db->insert(textItem("small", 1));
    sqlite3_int64 current = 0;
    sqlite3_int64 highest = 0;
    // The final 1 resets the high-water mark to the present use. It has to come after the inserts,
    // whose own handling of the 8 MB would otherwise count as the page's peak.
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 1), SQLITE_OK);
    const auto items = page(2);
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 0), SQLITE_OK);
    ASSERT_EQ(items.size(), 2u);
    // The text is ASCII, so 500 bytes are 500 characters, here 25 whole lines of 20.
    EXPECT_EQ(items[0].text, large.substr(0, 500));
    EXPECT_TRUE(items[0].isTextTruncated);
    EXPECT_EQ(items[1].text, "small");
    // At most the page cache's own size above what SQLite held before, far from the 8 MB.
    EXPECT_LT(highest - current, 3 * 1024 * 1024);
}

TEST_F(HistoryDatabaseTest, ReleasingMemoryEmptiesThePageCacheAndKeepsEveryRowReadable) {
    std::vector<ClipboardItem> items;
    // Each text has some 1,400 bytes, as the repeated unit takes seven in UTF-8, so 300 rows come
    // to about 420,000 bytes, well over the 64 KiB asked for below. `i` is also the time, which
    // makes the last item the newest and the first one `fetchAll` returns.
    for (int i = 0; i < 300; ++i)
        items.push_back(
            textItem("entry " + std::to_string(i) + " " + repeat("\u0434\u043E\u043C ", 200), i));
    ASSERT_TRUE(db->insertBatch(items));
    // Reading every row fills the cache, so it must come before `cacheBytes` is taken. The minimum
    // asked of `filled` keeps the later comparison with a quarter of it meaningful.
    ASSERT_EQ(db->fetchAll().size(), items.size());
    const std::int64_t filled = db->cacheBytes();
    ASSERT_GT(filled, 64 * 1024);

    db->releaseMemory();
    EXPECT_LT(db->cacheBytes(), filled / 4);

    const auto again = db->fetchAll();
    ASSERT_EQ(again.size(), items.size());
    EXPECT_EQ(again.front().text, items.back().text);
    db->releaseMemory(); // twice in a row is harmless
    EXPECT_EQ(db->fetch(items.front().id)->text, items.front().text);
}
