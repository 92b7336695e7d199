/*
 * Checks the JSON text form of a list of excluded applications, and the equality and hashing of
 * single entries. Lists go out through encodeExcludedApps and come back through
 * decodeExcludedApps, and each reports failure as an empty optional. The tests share no state, so
 * they can run in any order.
 */
#include "core/capture/ExcludedApp.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace tandle;

namespace {

TEST(ExcludedApp, EncodesCompactlyInListOrderAndReadsBack) {
    const std::vector<ExcludedApp> apps{
        {"org.kde.kate", "Kate"},
        {"org.example.notes", "ملاحظات 📝"},
        {"org.example.quoted", "\"Q\""},
        {"org.example.empty", ""},
    };
    // The exact text is compared below, so member order, the absence of spaces and the unescaped
    // Arabic and emoji all belong to the expected form.
    const auto json = encodeExcludedApps(apps);
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, R"([{"bundleIdentifier":"org.kde.kate","name":"Kate"},)"
                     R"({"bundleIdentifier":"org.example.notes","name":"ملاحظات 📝"},)"
                     R"({"bundleIdentifier":"org.example.quoted","name":"\"Q\""},)"
                     R"({"bundleIdentifier":"org.example.empty","name":""}])");
    EXPECT_EQ(decodeExcludedApps(*json), apps);
}

TEST(ExcludedApp, EmptyListIsAnEmptyArray) {
    EXPECT_EQ(encodeExcludedApps({}), "[]");
    EXPECT_EQ(decodeExcludedApps("[]"), std::vector<ExcludedApp>{});
}

TEST(ExcludedApp, NameThatIsNotUtf8CannotBeEncoded) {
    // The byte 0xC3 opens a two-byte UTF-8 sequence whose second byte is absent here.
    EXPECT_EQ(encodeExcludedApps({{"org.kde.kate", "K\xc3"}}), std::nullopt);
}

TEST(ExcludedApp, OnlyAnArrayOfCompleteObjectsDecodes) {
    for (const char* bad : {R"(["org.kde.kate"])", R"([{"bundleIdentifier":"a"}])",
                            R"([{"name":"A"}])", R"([{"bundleIdentifier":1,"name":"A"}])",
                            R"({"bundleIdentifier":"a","name":"A"})", "", "[", "null"}) {
        EXPECT_EQ(decodeExcludedApps(bad), std::nullopt) << bad;
    }
}

TEST(ExcludedApp, EqualAndHashedOverBothFields) {
    const ExcludedApp kate{"org.kde.kate", "Kate"};
    EXPECT_EQ(kate, (ExcludedApp{"org.kde.kate", "Kate"}));
    EXPECT_NE(kate, (ExcludedApp{"org.kde.kate", "Kate Editor"}));
    EXPECT_NE(kate, (ExcludedApp{"org.kde.Kate", "Kate"}));
    // The second entry equals kate and is dropped, while the third differs in its name alone, so
    // two remain.
    std::unordered_set<ExcludedApp> set{kate, {"org.kde.kate", "Kate"}, {"org.kde.kate", "K"}};
    EXPECT_EQ(set.size(), 2u);
}

} // namespace
