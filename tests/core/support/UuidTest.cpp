/*
 * Checks that ids are written in one form, read in either case, refused when malformed and
 * generated without repeats.
 */
#include "core/support/Uuid.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace tandle;

TEST(Uuid, WritesUpperCaseAndReadsEitherCase) {
    auto lower = Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->toString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(Uuid::parse(lower->toString()), lower);
}

TEST(Uuid, RejectsMalformedText) {
    // The texts with a missing hyphen, a moved hyphen or a G still have 36 characters, so length
    // alone cannot decide.
    for (const char* bad :
         {"", "0F8FAD5B-D9CB-469F-A165-70867728950", "0F8FAD5BD9CB-469F-A165-70867728950EE",
          "0F8FAD5B-D9CB-469F-A165-70867728950G", "{0F8FAD5B-D9CB-469F-A165-708677289}",
          "0F8FAD5B-D9CB-469F-A16-570867728950E"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
}

TEST(Uuid, GeneratedAreVersion4AndDistinct) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        auto u = Uuid::generate();
        // Index 14 is the first digit of the third group (8 + 1 + 4 + 1), which holds the version.
        EXPECT_EQ(u.toString()[14], '4');
        EXPECT_TRUE(seen.insert(u).second);
    }
}
