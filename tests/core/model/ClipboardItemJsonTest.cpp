/*
 * Checks how clipboard items are written to JSON and read back, singly and as lists. encodeJson
 * produces a JSON value, decodeClipboardItem reads one record, and the list readers return either
 * all items or an error text. Most tests start from fullItem, which fills the optional fields, or
 * from minimal, which holds just the required keys and lets a case override or add some.
 * Parameterized suites cover the older isPinned key and the records that must be refused.
 */
#include "core/model/ClipboardItemJson.h"

#include <gtest/gtest.h>

#include <ostream>

#include <set>

using namespace tandle;
using nlohmann::json;

namespace {

// Written in upper case because the encoder's output is compared with these strings character by
// character.
constexpr const char* itemID = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr const char* tagID = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// Sets sixteen fields, one for each key the encoder can write, so a field lost on the way breaks
// the round trip. The text holds an "e" followed by a combining accent and ocrText holds a CR LF
// pair; Unicode normalisation or line-end conversion would make the decoded item differ.
ClipboardItem fullItem() {
    ClipboardItem item;
    item.id = *Uuid::parse(itemID);
    item.kind = ItemKind::image;
    item.text = "مرحبا 👋🏽 e\u0301";
    item.ocrText = "שלום\r\nworld";
    item.imageFilename = std::string(itemID) + ".png";
    item.filePath = "/home/u/Bilder/ショット.png";
    item.fileName = "ショット.png";
    item.fileSize = 9'007'199'254'740'993; // beyond a double's exact integers
    item.createdAt = Date::fromSecondsSince1970(1'718'000'000.123456);
    item.sourceBundleID = "org.example.Viewer";
    item.sourceAppName = "Viewer";
    item.originalPath = "/home/u/Bilder/ショット.png";
    item.isFavorite = true;
    item.imagePixelSize = "1920\u00D71080";
    item.folderID = *Uuid::parse(tagID);
    item.isTextTruncated = true;
    return item;
}

// The smallest record the reader accepts, with `extra` merged in.
json minimal(const json& extra = json::object()) {
    // update overwrites keys that are already there, so minimal({{"createdAt", nullptr}}) replaces
    // the 0 instead of adding a second entry.
    json object = {{"id", itemID}, {"kind", "text"}, {"createdAt", 0}};
    object.update(extra);
    return object;
}

// Takes the object by value, so the caller's record keeps its key.
json without(json object, const char* key) {
    object.erase(key);
    return object;
}

// A sorted set makes the comparison independent of the order in which the keys were written.
std::set<std::string> keys(const json& object) {
    std::set<std::string> out;
    for (const auto& [key, value] : object.items())
        out.insert(key);
    return out;
}

} // namespace

TEST(ClipboardItemJson, EveryFieldRoundTripsThroughText) {
    const auto item = fullItem();
    // Going through dump and parse tests the serialised text too, not just the JSON value in
    // memory.
    auto decoded = decodeClipboardItem(json::parse(encodeJson(item).dump()));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, item);
}

TEST(ClipboardItemJson, WritesUpperCaseIdsReferenceDateSecondsAndNeverIsPinned) {
    const auto object = encodeJson(fullItem());
    EXPECT_EQ(object.at("id"), itemID);
    EXPECT_EQ(object.at("folderID"), tagID);
    EXPECT_EQ(object.at("kind"), "image");
    // Dates are stored as seconds since 2001-01-01 UTC, which lies 978307200 seconds after the
    // 1970 epoch, so the expected number is 739692800.123456. The comparison allows for the
    // last-digit rounding of the subtraction.
    EXPECT_DOUBLE_EQ(object.at("createdAt").get<double>(), 1'718'000'000.123456 - 978'307'200);
    // This is 2^53 + 1. A detour through double would turn it into 9007199254740992.
    EXPECT_EQ(object.at("fileSize").get<std::int64_t>(), 9'007'199'254'740'993);
    EXPECT_EQ(keys(object).size(), 16u);
    EXPECT_FALSE(object.contains("isPinned"));
}

TEST(ClipboardItemJson, RecordWithoutOptionalFieldsWritesOnlyTheFixedKeys) {
    ClipboardItem item;
    item.id = *Uuid::parse(itemID);
    // Unset optional fields are left out altogether, not written as null, while the two flags are
    // written even when false.
    EXPECT_EQ(keys(encodeJson(item)),
              (std::set<std::string>{"id", "kind", "createdAt", "isFavorite", "isTextTruncated"}));
}

TEST(ClipboardItemJson, ReadsTheSmallestRecordWithDefaults) {
    // Four tolerances in one record: a lower-case id, a fractional date, a null optional that
    // counts as absent, and an unknown key that is ignored.
    auto decoded = decodeClipboardItem(minimal({{"id", "6f9619ff-8b86-d011-b42d-00c04fc964ff"},
                                                {"createdAt", 1.5},
                                                {"text", nullptr},
                                                {"futureField", {1, 2}}}));
    ASSERT_TRUE(decoded) << decoded.error();
    ClipboardItem expected;
    expected.id = *Uuid::parse(itemID);
    expected.kind = ItemKind::text;
    // The stored 1.5 counts from 2001, so it is 978307200 + 1.5 seconds after 1970.
    expected.createdAt = Date::fromSecondsSince1970(978'307'201.5);
    EXPECT_EQ(*decoded, expected);
}

struct FavoriteCase {
    const char* name;
    json fields;
    bool isFavorite;

    // GoogleTest finds this overload by argument-dependent lookup and prints the case name where
    // it would otherwise dump the bytes of the struct.
    friend void PrintTo(const FavoriteCase& c, std::ostream* os) { *os << c.name; }
};

class LegacyFavorite : public testing::TestWithParam<FavoriteCase> {};

// isFavorite decides whenever it holds a boolean, and isPinned counts only if isFavorite is absent
// or null. An isPinned of another type reads as false and does not fail the record: 1 and "yes"
// both give false.
TEST_P(LegacyFavorite, IsFavoriteWinsAndIsPinnedNeverFails) {
    auto decoded = decodeClipboardItem(minimal(GetParam().fields));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->isFavorite, GetParam().isFavorite);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyFavorite,
    testing::Values(FavoriteCase{"NeitherKey", json::object(), false},
                    FavoriteCase{"PinnedOnly", {{"isPinned", true}}, true},
                    FavoriteCase{"FavoriteFalseBeatsPinned",
                                 {{"isFavorite", false}, {"isPinned", true}},
                                 false},
                    FavoriteCase{"FavoriteTrue", {{"isFavorite", true}, {"isPinned", false}}, true},
                    FavoriteCase{"NullFavoriteFallsBackToPinned",
                                 {{"isFavorite", nullptr}, {"isPinned", true}},
                                 true},
                    FavoriteCase{"PinnedStringIgnored", {{"isPinned", "yes"}}, false},
                    FavoriteCase{"PinnedNumberIgnored", {{"isPinned", 1}}, false},
                    FavoriteCase{"PinnedNullIgnored", {{"isPinned", nullptr}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRecordCase {
    const char* name;
    json record;

    friend void PrintTo(const BadRecordCase& c, std::ostream* os) { *os << c.name; }
};

class BadRecord : public testing::TestWithParam<BadRecordCase> {};

// A refused record must also say why, so an empty error text fails the test as well.
TEST_P(BadRecord, FailsWithAReason) {
    auto decoded = decodeClipboardItem(GetParam().record);
    EXPECT_FALSE(decoded);
    EXPECT_FALSE(decoded.error().empty());
}

// Each record differs from an accepted one in a single respect, except the final array. Kinds
// match by exact case, ids need their hyphens, and a date must be a number. 18446744073709551615
// is 2^64 - 1, above the int64 maximum of 9223372036854775807. FavoriteAsNumber fails although
// isPinned is true: only a null or absent isFavorite falls back, a wrong type does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecord,
    testing::Values(
        BadRecordCase{"NoId", without(minimal(), "id")},
        BadRecordCase{"NoKind", without(minimal(), "kind")},
        BadRecordCase{"NoCreatedAt", without(minimal(), "createdAt")},
        BadRecordCase{"NullCreatedAt", minimal({{"createdAt", nullptr}})},
        BadRecordCase{"DateAsText", minimal({{"createdAt", "2024-06-10T06:13:20Z"}})},
        BadRecordCase{"DateAsBoolean", minimal({{"createdAt", true}})},
        BadRecordCase{"UnknownKind", minimal({{"kind", "video"}})},
        BadRecordCase{"KindInOtherCase", minimal({{"kind", "Text"}})},
        BadRecordCase{"MalformedId", minimal({{"id", "6F9619FF8B86D011B42D00C04FC964FF"}})},
        BadRecordCase{"MalformedFolderId", minimal({{"folderID", "inbox"}})},
        BadRecordCase{"TextAsNumber", minimal({{"text", 42}})},
        BadRecordCase{"AppNameAsArray", minimal({{"sourceAppName", {"Mail"}}})},
        BadRecordCase{"FileSizeAsText", minimal({{"fileSize", "12"}})},
        BadRecordCase{"FileSizeFractional", minimal({{"fileSize", 1.5}})},
        BadRecordCase{"FileSizeBeyondInt64", minimal({{"fileSize", 18446744073709551615u}})},
        BadRecordCase{"FavoriteAsNumber", minimal({{"isFavorite", 1}, {"isPinned", true}})},
        BadRecordCase{"TruncatedAsText", minimal({{"isTextTruncated", "false"}})},
        BadRecordCase{"NotAnObject", json::array({itemID, "text", 0})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipboardItemJson, ListDecodesInOrder) {
    json list = json::array({encodeJson(fullItem()), minimal({{"isPinned", true}})});
    // The indented dump shows that whitespace between records does not matter.
    auto decoded = decodeClipboardItemsFromText(list.dump(2));
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_EQ(decoded->size(), 2u);
    EXPECT_EQ((*decoded)[0], fullItem());
    EXPECT_TRUE((*decoded)[1].isFavorite);
    EXPECT_TRUE(decodeClipboardItemsFromText("[]")->empty());
}

TEST(ClipboardItemJson, OneBadRecordFailsTheWholeList) {
    json list = json::array({minimal(), minimal({{"kind", "sound"}}), minimal()});
    auto decoded = decodeClipboardItems(list);
    ASSERT_FALSE(decoded);
    // Records are counted from zero, so the bad one in the middle is record 1. The good records
    // around it are not returned.
    EXPECT_NE(decoded.error().find("record 1"), std::string::npos) << decoded.error();
}

TEST(ClipboardItemJson, TextThatIsNotAListOfRecordsFails) {
    // Covers truncated text, valid JSON of another shape, a trailing comma and a string with the
    // byte 0xFF, which cannot occur in UTF-8. Each must come back as an error value and not as an
    // exception.
    for (const char* text :
         {"", "{", "{\"id\":1}", "[{}", "null", "[1,]", "[{\"id\":\"x\xff\"}]"}) {
        auto decoded = decodeClipboardItemsFromText(text);
        EXPECT_FALSE(decoded) << text;
        EXPECT_FALSE(decoded.error().empty()) << text;
    }
}
