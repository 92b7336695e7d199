#include "tests/core/storage/HistoryFixture.h"

#include "core/storage/PageSearch.h"
#include "core/storage/SearchReader.h"
#include "core/storage/StoredTextReader.h"
#include "core/storage/TextHead.h"
#include "core/support/Unicode.h"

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

// A first character longer than what a listing reads (a letter under 50,000 combining accents)
// is listed by its start, still marked cut, on every path: a page of the program's connection,
// a page read apart, the beginning asked alone, and a record's text cut in memory.
TEST_F(HistoryDatabaseTest, TextHeadOfAnEndlessFirstCharacterShowsItsStart) {
    const std::string text = "a" + times("\u0301", 50'000) + " tail";
    const auto item = textItem(text, 1);
    db->insert(item);
    const auto expectStart = [](const std::string& shown, bool cut, const char* path) {
        EXPECT_EQ(shown, "a") << path;
        EXPECT_TRUE(cut) << path;
    };

    const auto listed = page(1);
    ASSERT_EQ(listed.size(), 1u);
    expectStart(listed[0].text.value_or(""), listed[0].isTextTruncated, "page");
    const auto apart = db->searchReader()->fetchPage(
        1,
        PageRequest::make(30, std::nullopt, std::nullopt, ItemCategory::all, "tail", std::nullopt,
                          std::nullopt),
        false);
    ASSERT_TRUE(apart);
    ASSERT_EQ(apart->size(), 1u);
    expectStart((*apart)[0].text.value_or(""), (*apart)[0].isTextTruncated, "read apart");
    const auto head = db->fetchTextHead(item.id, 500);
    ASSERT_TRUE(head);
    expectStart(head->text, head->isCut, "text head");
    const auto inMemory = firstCharacters(
        500, static_cast<std::int64_t>(text.size()),
        [&](std::size_t n) -> std::optional<std::string> { return text.substr(0, n); });
    ASSERT_TRUE(inMemory);
    expectStart(inMemory->text, inMemory->isCut, "in memory");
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
    const auto image = imageItem("i.png", 10, 2);
    db->insert(image);
    EXPECT_FALSE(StoredTextReader(file, image.id).isOpen());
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
