/*
 * Checks the JSON form of an annotation element in both directions: encoding followed by decoding
 * must give an equal element, and decoding must be strict. Strict means that a missing key, a null
 * or a value of the wrong type fails the whole element with a message, rather than falling back to
 * a default. Unknown keys are the exception and are ignored. The tests for reading and for failing
 * share one sample text, which the failing ones spoil one key at a time.
 */
#include "AnnotationTestSupport.h"

#include "core/annotation/AnnotationElementJson.h"

#include <gtest/gtest.h>

using namespace annotation_test;
using nlohmann::json;

namespace {

// A complete, valid element with every key that decoding requires. It has to stay valid, or the
// failing cases would pass for the wrong reason.
const char* const calloutText = R"({
    "id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "tool": "text",
    "startPoint": [12.5, -3], "endPoint": [40, 20], "points": [],
    "colorHex": "#FF3B30", "strokeWidth": 4, "filled": false,
    "text": "مرحبا 👋", "stepNumber": 1})";

TEST(AnnotationElementJson, RoundTripsEveryField) {
    // The values avoid defaults and cover fractions, negative numbers, a large coordinate and text
    // outside ASCII, so that a field lost on the way shows up.
    AnnotationElement stroke{Uuid::generate(),
                             AnnotationTool::highlighter,
                             {1.25, 2},
                             {0, 0},
                             {{1.25, 2}, {3, -4.5}, {1e6, 7}},
                             "#34C759",
                             6,
                             true,
                             "Текст",
                             -12};
    const auto encoded = encodeJson(stroke);
    EXPECT_EQ(encoded["tool"], "highlighter");
    // A point is written as an array of two numbers, not as an object with named coordinates.
    EXPECT_EQ(encoded["points"][1], json::array({3, -4.5}));
    EXPECT_EQ(encoded["id"], stroke.id.toString());
    // Goes through real text rather than the JSON value in memory, so number formatting and
    // character encoding are tested as well.
    auto decoded = decodeAnnotationElement(json::parse(encoded.dump()));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, stroke);
}

TEST(AnnotationElementJson, ReadsTheDocumentedFormAndIgnoresUnknownKeys) {
    auto object = json::parse(calloutText);
    object["zIndex"] = json::array({1, 2});
    auto decoded = decodeAnnotationElement(object);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->tool, AnnotationTool::text);
    EXPECT_EQ(decoded->startPoint, (Point{12.5, -3}));
    EXPECT_EQ(decoded->text, "مرحبا 👋");
    EXPECT_EQ(decoded->stepNumber, 1);
    // The extra key must leave no trace: the result equals the one decoded from the untouched
    // sample.
    EXPECT_EQ(*decoded, *decodeAnnotationElement(json::parse(calloutText)));
}

struct BadCase {
    const char* name;
    const char* key;
    // Not used when the key is dropped.
    json value;
    bool remove; // drop the key rather than set it
};

class StrictDecoding : public testing::TestWithParam<BadCase> {};

// Each case changes one key of a valid element, so a failure can only come from that key. The
// error must also say something, not just be present.
TEST_P(StrictDecoding, FailsTheWholeElement) {
    auto object = json::parse(calloutText);
    if (GetParam().remove)
        object.erase(GetParam().key);
    else
        object[GetParam().key] = GetParam().value;
    auto decoded = decodeAnnotationElement(object);
    EXPECT_FALSE(decoded);
    EXPECT_FALSE(decoded.error().empty());
}

// Nothing is converted: 0 is not false, "4" is not a number, 1.5 is not cut to 1 and "Text" does
// not match "text". One bad point spoils the whole path. The case names become test names, so they
// must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Elements, StrictDecoding,
    testing::Values(BadCase{"MissingStepNumber", "stepNumber", nullptr, true},
                    BadCase{"MissingPoints", "points", nullptr, true},
                    BadCase{"MissingId", "id", nullptr, true},
                    BadCase{"NullText", "text", nullptr, false},
                    BadCase{"NullFilled", "filled", nullptr, false},
                    BadCase{"CapitalisedTool", "tool", "Text", false},
                    BadCase{"UnknownTool", "tool", "eraser", false},
                    BadCase{"ToolAsNumber", "tool", 3, false},
                    BadCase{"BadUuid", "id", "0F8FAD5B", false},
                    BadCase{"PointWithThreeNumbers", "startPoint", json::array({1, 2, 3}), false},
                    BadCase{"PointAsObject", "endPoint", json{{"x", 1}, {"y", 2}}, false},
                    BadCase{"PointWithText", "endPoint", json::array({1, "2"}), false},
                    BadCase{"OneBadPathPoint", "points",
                            json::array({json::array({1, 2}), json::array({1})}), false},
                    BadCase{"StrokeAsText", "strokeWidth", "4", false},
                    BadCase{"FilledAsNumber", "filled", 0, false},
                    BadCase{"FractionalStepNumber", "stepNumber", 1.5, false},
                    BadCase{"ColourAsNumber", "colorHex", 0xFF0000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Valid JSON of another kind must be reported as a failure too, before any key is looked up.
TEST(AnnotationElementJson, RejectsWhatIsNotAnObject) {
    EXPECT_FALSE(decodeAnnotationElement(json::array()));
    EXPECT_FALSE(decodeAnnotationElement(json("text")));
}

} // namespace
