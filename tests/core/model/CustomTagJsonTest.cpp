/*
 * Checks the JSON form of a custom tag and the equality and hashing of tags. The shared constant
 * work is encoded, compared with its expected JSON and decoded again, and other tests derive
 * changed copies from it. Decoding gives either a tag or an error text.
 */
#include "core/model/CustomTagJson.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace tandle;
using nlohmann::json;

namespace {

// The date is in seconds since 2001, the unit used in the JSON. Its half second is exact in
// binary, so it can be compared without a tolerance.
const CustomTag work{*Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E"), "Работа 🌱",
                     Date::fromReferenceDate(700'000'000.5)};

} // namespace

TEST(CustomTagJson, RoundTripsThroughText) {
    const auto encoded = encodeJson(work);
    // Comparing parsed values ignores key order and spacing, but an additional or absent key still
    // fails.
    EXPECT_EQ(encoded, json::parse(R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",
        "name":"Работа 🌱","createdAt":700000000.5})"));
    auto decoded = decodeCustomTag(json::parse(encoded.dump()));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, work);
}

TEST(CustomTagJson, ReadsLowerCaseIdAndIgnoresUnknownKeys) {
    auto decoded = decodeCustomTag(json::parse(
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"","createdAt":0,"color":"red"})"));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->id, work.id);
    EXPECT_EQ(decoded->name, "");
    EXPECT_EQ(decoded->createdAt, Date::fromReferenceDate(0));
}

TEST(CustomTagJson, FailsWithoutEveryRequiredKeyInItsForm) {
    const char* bad[] = {
        R"({"name":"a","createdAt":1})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","createdAt":1})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"a"})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":null,"createdAt":1})",
        R"({"id":"not-a-uuid","name":"a","createdAt":1})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":7,"createdAt":1})",
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"a","createdAt":"2024-01-01"})",
        R"(["0F8FAD5B-D9CB-469F-A165-70867728950E","a",1])",
    };
    // Every text here is valid JSON, so parse succeeds and the refusal comes from decodeCustomTag.
    // Unlike an item's optional text, a null name is an error.
    for (const char* text : bad) {
        auto decoded = decodeCustomTag(json::parse(text));
        EXPECT_FALSE(decoded) << text;
        EXPECT_FALSE(decoded.error().empty()) << text;
    }
}

TEST(CustomTag, EqualTagsHashAlikeAndAnyFieldMakesThemDiffer) {
    auto renamed = work;
    renamed.name = "Work";
    auto later = work;
    later.createdAt = later.createdAt.addingSeconds(1);
    // Four tags go in. The copy of work collapses into the original only if equal tags also hash
    // alike, while the new name and the date one second later each stay separate, leaving three.
    std::unordered_set<CustomTag> tags{work, CustomTag(work), renamed, later};
    EXPECT_EQ(tags.size(), 3u);
    EXPECT_NE(work, renamed);
    EXPECT_NE(work, later);
}
