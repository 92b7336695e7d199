#include "tests/core/storage/HistoryFixture.h"

#include "core/storage/ItemRow.h"
#include "core/storage/PageSearch.h"
#include "core/storage/SearchReader.h"
#include "core/storage/StoredTextReader.h"
#include "core/storage/TextHead.h"
#include "core/support/Unicode.h"
#include "tests/support/ReadCountingVfs.h"

#include <gmock/gmock.h>

using namespace tandle;
using namespace tandle::test;
using namespace std::string_literals;

namespace {

std::string times(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

} // namespace

// The beginning of a stored text as the spotlight pane and the preview show it: its first
// characters, whether there is more, and the stored size, without the rest of the text.
TEST_F(HistoryDatabaseTest, TextHeadGivesTheFirstCharactersOfALongerText) {
    const std::string text = times("ab\u00E9\U0001F600", 30'000); // 120,000 characters
    const auto item = textItem(text, 1);
    db->insert(item);

    const auto head = db->fetchTextHead(item.id, 100'000);
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->isCut);
    EXPECT_EQ(head->storedBytes, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(unicode::graphemeCount(head->text), 100'000u);
    EXPECT_EQ(head->text, text.substr(0, head->text.size()));

    const auto whole = db->fetchTextHead(item.id, 120'000);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->isCut);
    EXPECT_EQ(whole->text, text);
    EXPECT_EQ(db->storedTextBytes(item.id), static_cast<std::int64_t>(text.size()));
}

// What a page lists of a text: its first 500 characters (user-perceived ones), cut between two
// of them, the whole text when it has no more, on every path: a page of the program's
// connection, a page read apart, the beginning asked alone, and a record cut in memory as the
// store keeps new copies. A character longer than a listing reads (a letter under more than
// 128 KiB of combining marks) is left out with all after it, and the text marked cut.
TEST_F(HistoryDatabaseTest, ListedTextIsCutBetweenCharactersAndWholeUpTo500) {
    const std::string accents50k = times("\u0301", 50'000);   // 100,000 bytes
    const std::string accents100k = times("\u0301", 100'000); // past what a listing reads
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    const std::string coder = "\U0001F469\U0001F3FD\u200D\U0001F4BB"; // a skin tone and a ZWJ
    const struct {
        const char* name;
        std::string text;
        std::size_t characters; // listed
        bool cut;
    } cases[] = {
        {"empty", "", 0, false},
        {"Cyrillic, 500", times("\u0436", 500), 500, false},
        {"Cyrillic, 501", times("\u0436", 501), 500, true},
        {"Devanagari with vowel signs, 501", times("\u0915\u093F", 501), 500, true},
        {"family emoji, 500", times(family, 500), 500, false},
        {"emoji with a skin tone and a ZWJ, 501", times(coder, 501), 500, true},
        {"flags, 501", times("\U0001F1EB\U0001F1F7", 501), 500, true},
        {"Hebrew with points, right to left, 600", times("\u05E9\u05B8\u05C1", 600), 500, true},
        {"Arabic with vowel marks, right to left, 500", times("\u0628\u0650", 500), 500, false},
        {"CR LF, 501", times("\r\n", 501), 500, true},
        {"a letter under 50,000 accents", "a" + accents50k + " tail", 6, false},
        {"the same after 494 letters", times("x", 494) + "a" + accents50k + " tail", 500, false},
        {"the same as the 501st character", times("x", 500) + "a" + accents50k, 500, true},
        {"a first character past what is read", "a" + accents100k + " tail", 0, true},
        {"letters before such a character", "h\u00E9llo a" + accents100k, 6, true},
    };
    std::vector<ClipboardItem> items;
    for (const auto& c : cases) {
        items.push_back(textItem(c.text, static_cast<double>(items.size())));
        ASSERT_TRUE(db->insert(items.back()));
    }
    const auto count = static_cast<std::int64_t>(items.size());
    const auto listed = page(count);
    const auto apart = db->searchReader()->fetchPage(
        1,
        PageRequest::make(count, std::nullopt, std::nullopt, ItemCategory::all, "", std::nullopt,
                          std::nullopt),
        false);
    ASSERT_EQ(listed.size(), items.size());
    ASSERT_TRUE(apart);
    ASSERT_EQ(apart->size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string expected = unicode::graphemePrefix(c.text, c.characters);
        ASSERT_EQ(expected.size() < c.text.size(), c.cut); // the case itself
        // Compared by size first: a failure prints no 100 KB text.
        const auto expect = [&](const std::optional<std::string>& text, bool cut,
                                const char* path) {
            ASSERT_TRUE(text) << path;
            EXPECT_EQ(text->size(), expected.size()) << path;
            EXPECT_TRUE(*text == expected) << path;
            EXPECT_EQ(cut, c.cut) << path;
        };
        const auto& shown = listed[items.size() - 1 - i];
        ASSERT_EQ(shown.id, items[i].id);
        expect(shown.text, shown.isTextTruncated, "page");
        const auto& read = (*apart)[items.size() - 1 - i];
        expect(read.text, read.isTextTruncated, "read apart");
        const auto head = db->fetchTextHead(items[i].id, itemRow::pageCharacters);
        ASSERT_TRUE(head);
        expect(head->text, head->isCut, "text head");
        const auto copy = itemRow::pageCopy(items[i]);
        expect(copy.text, copy.isTextTruncated, "record in memory");
        const auto edited = itemRow::pageCopy(textItem("", 0), c.text);
        expect(edited.text, edited.isTextTruncated, "edit in memory");
    }
}

// Listing a row whose first character never ends (a letter under 5,000,000 accents, 10 MB)
// reads a bounded part of it, not the text.
TEST_F(HistoryDatabaseTest, ListingAnEndlessCharacterReadsABoundedPart) {
    const auto item = textItem("a" + times("\u0301", 5'000'000), 1);
    ASSERT_TRUE(db->insert(item));
    db.reset();
    ReadCountingVfs counter;
    SQLiteHistoryDatabase counted(file);
    ASSERT_FALSE(counted.open().has_value());
    const auto before = counter.reads();
    const auto listed = counted.fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all, "",
                                          std::nullopt, std::nullopt);
    const auto reads = counter.reads() - before;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].text, "");
    EXPECT_TRUE(listed[0].isTextTruncated);
    // 162 KiB read at most, in pages of 4 KiB: a few more for the row and the index.
    EXPECT_LT(reads, 80) << "pages read";
}

// What another program may have put in the column: a number, a blob; and rows without a text.
TEST_F(HistoryDatabaseTest, TextHeadReadsValuesOfEveryTypeAndNothingForNone) {
    const auto number = textItem("placeholder", 1);
    const auto bytes = textItem("placeholder", 2);
    const auto image = imageItem("i.png", 10, 3);
    db->insert(number);
    db->insert(bytes);
    db->insert(image);
    {
        RawSqlite raw(file);
        raw.exec("UPDATE items SET text = 12345 WHERE id = '" + number.id.toString() + "';");
        raw.exec("UPDATE items SET text = X'68690068' WHERE id = '" + bytes.id.toString() + "';");
    }
    const auto numberHead = db->fetchTextHead(number.id, 3);
    ASSERT_TRUE(numberHead);
    EXPECT_EQ(numberHead->text, "123");
    EXPECT_TRUE(numberHead->isCut);
    const auto bytesHead = db->fetchTextHead(bytes.id, 10);
    ASSERT_TRUE(bytesHead);
    EXPECT_EQ(bytesHead->text, "hi\0h"s);
    EXPECT_FALSE(bytesHead->isCut);

    EXPECT_EQ(db->fetchTextHead(image.id, 10), std::nullopt);
    EXPECT_EQ(db->storedTextBytes(image.id), std::nullopt);
    EXPECT_EQ(db->fetchTextHead(Uuid::generate(), 10), std::nullopt);
    // The page of the same rows lists them as before: the number as its digits.
    const auto items = page(3);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, std::nullopt);
    EXPECT_EQ(items[1].text, "hi\0h"s);
    EXPECT_EQ(items[2].text, "12345");
}

// Pieces of a stored text join into the text, whatever their size; past its end, none.
TEST_F(HistoryDatabaseTest, TextPiecesJoinIntoTheStoredText) {
    const std::string text = times("line \u0434\u043E\u043C\n", 5000);
    const auto item = textItem(text, 1);
    db->insert(item);
    for (const std::size_t size :
         {std::size_t(1), std::size_t(7), std::size_t(4096), text.size(), text.size() + 1}) {
        std::string joined;
        for (std::int64_t offset = 0;;) {
            const auto piece = db->readTextPiece(item.id, offset, size);
            ASSERT_TRUE(piece);
            EXPECT_EQ(piece->storedBytes, static_cast<std::int64_t>(text.size()));
            if (piece->bytes.empty())
                break;
            joined += piece->bytes;
            offset += static_cast<std::int64_t>(piece->bytes.size());
        }
        EXPECT_EQ(joined, text) << size;
    }
    EXPECT_EQ(db->readTextPiece(Uuid::generate(), 0, 10), std::nullopt);
}

// A text read apart, a piece at a time, is the text as stored when the reading began, whatever
// the program's own connection writes meanwhile.
TEST_F(HistoryDatabaseTest, StoredTextReaderReadsOneVersionOfTheTextApart) {
    const std::string text = times("line \u0434\u043E\u043C\n", 20'000);
    const auto item = textItem(text, 1);
    db->insert(item);
    StoredTextReader reader(file, item.id);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.storedBytes(), static_cast<std::int64_t>(text.size()));
    std::string joined = *reader.next(1000);
    ASSERT_TRUE(db->updateText(item.id, "rewritten"));
    while (true) {
        const auto piece = reader.next(4093);
        ASSERT_TRUE(piece);
        if (piece->empty())
            break;
        joined += *piece;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(db->fetchFullText(item.id), "rewritten");

    EXPECT_FALSE(StoredTextReader(file, Uuid::generate()).isOpen());
    EXPECT_TRUE(StoredTextReader(file, Uuid::generate()).foundNoRow());
    const auto image = imageItem("i.png", 10, 2);
    db->insert(image);
    EXPECT_FALSE(StoredTextReader(file, image.id).isOpen());
    // A row whose text cannot be read is there all the same: its read failed.
    EXPECT_FALSE(StoredTextReader(file, image.id).foundNoRow());
    EXPECT_EQ(readStoredTextApart(file, image.id, [] { return false; }).outcome,
              FullText::Outcome::readFailed);
    EXPECT_EQ(readStoredTextApart(file, item.id), "rewritten");
}

// An edit is compared with the stored text apart, a piece at a time; a text of another size is
// not read at all.
TEST_F(HistoryDatabaseTest, StoredTextIsComparedApartPieceByPiece) {
    const std::string text = times("line \u0434\u043E\u043C\n", 200'000); // pieces of 1 MB
    const auto item = textItem(text, 1);
    db->insert(item);
    std::string lastByte = text;
    lastByte.back() = '!';
    std::string secondPiece = text;
    secondPiece[1024 * 1024 + 7] = 'X';
    const struct {
        const char* name;
        std::string edit;
        bool same;
    } cases[] = {
        {"the stored text", text, true},
        {"its last byte changed", lastByte, false},
        {"a byte of its second piece changed", secondPiece, false},
        {"one byte longer", text + "!", false},
        {"empty", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storedTextIsApart(file, item.id, c.edit), c.same) << c.name;
    EXPECT_EQ(storedTextIsApart(file, Uuid::generate(), text), std::nullopt);
}

// A whole text read apart for an answer that may stop being wanted: asked before each piece, a
// stop ends the read there and gives nothing, never the part read so far.
TEST_F(HistoryDatabaseTest, StoredTextReadApartStopsBetweenPiecesAndGivesNothing) {
    const std::string text = times("piece \u0434\u043E\u043C \U0001F600\n", 1'000); // ~20 KB
    const auto item = textItem(text, 1);
    db->insert(item);
    constexpr std::size_t pieceBytes = 1000;
    // One question a piece, and one more before learning that the text has ended.
    const int wholeQuestions = static_cast<int>((text.size() + pieceBytes - 1) / pieceBytes) + 1;

    struct Case {
        const char* name;
        int stopAt; // the question answered "stop"; 0: never
    };
    for (const Case& c :
         {Case{"never stopped", 0}, Case{"stopped before the first piece", 1},
          Case{"stopped after three pieces", 4}, Case{"stopped before the end", wholeQuestions}}) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const auto read = readStoredTextApart(
            file, item.id, [&] { return ++asked == c.stopAt; }, pieceBytes);
        if (c.stopAt == 0) {
            EXPECT_EQ(read, FullText::of(text));
            EXPECT_EQ(asked, wholeQuestions);
        } else {
            EXPECT_EQ(read.outcome, FullText::Outcome::readFailed);
            EXPECT_EQ(asked, c.stopAt); // nothing read after the stop
        }
    }
    EXPECT_EQ(readStoredTextApart(file, Uuid::generate(), [] { return false; }).outcome,
              FullText::Outcome::rowGone);
}
