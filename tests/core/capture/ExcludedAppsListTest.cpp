/*
 * Takes the stored excluded-apps setting through ExcludedAppsList, from text to list and back to
 * text. One table drives decoding and compares the listed identifiers with what PasteboardFilter
 * reads from the same text. A second table drives adding and removing, which return the new text
 * to store, or nothing when the edit is refused. The last test joins the two sides by feeding an
 * edited value to the filter.
 */
#include "core/capture/ExcludedAppsList.h"

#include "core/capture/PasteboardFilter.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace tandle;

namespace {

using Form = ExcludedAppsList::Form;
using Apps = std::vector<ExcludedApp>;

// One decoding row. A stored without a value means the setting was never written, which decodes as
// an empty list in the objects form. Unreadable text gives an empty list too, so only form tells
// the two apart.
struct ExcludedAppsCase {
    const char* name;
    std::optional<std::string> stored;
    Form form;
    Apps apps;
};

// In the older form an identifier doubles as its own name, so "org.kde.kate" becomes
// {"org.kde.kate", "org.kde.kate"}. Built-ins are dropped from either readable form by exact case:
// com.apple.Passwords goes, com.apple.passwords stays. One element of the wrong shape spoils the
// whole array, so the mixed row yields neither "a" nor "b".
const ExcludedAppsCase decodeCases[] = {
    {"nothing stored", std::nullopt, Form::objects, {}},
    {"empty array", "[]", Form::objects, {}},
    {"objects in stored order",
     R"([{"bundleIdentifier":"org.kde.kate","name":"Kate"},)"
     R"({"bundleIdentifier":"org.example.notes","name":"ملاحظات 📝"}])",
     Form::objects,
     {{"org.kde.kate", "Kate"}, {"org.example.notes", "ملاحظات 📝"}}},
    {"members in any order, spaced, extra member",
     R"( [ { "name" : "Kate", "extra": 1, "bundleIdentifier" : "org.kde.kate" } ] )",
     Form::objects,
     {{"org.kde.kate", "Kate"}}},
    {"built-in entries dropped, order kept",
     R"([{"bundleIdentifier":"b","name":"B"},)"
     R"({"bundleIdentifier":"com.apple.keychainaccess","name":"Keychain Access"},)"
     R"({"bundleIdentifier":"a","name":"A"}])",
     Form::objects,
     {{"b", "B"}, {"a", "A"}}},
    {"duplicates kept",
     R"([{"bundleIdentifier":"a","name":"A"},{"bundleIdentifier":"a","name":"A2"}])",
     Form::objects,
     {{"a", "A"}, {"a", "A2"}}},
    {"identifiers compared case-sensitively with built-ins",
     R"([{"bundleIdentifier":"com.apple.passwords","name":"P"}])",
     Form::objects,
     {{"com.apple.passwords", "P"}}},
    {"older plain identifiers, named by their identifier",
     R"(["org.kde.kate","עורך","com.apple.Passwords"])",
     Form::plainIdentifiers,
     {{"org.kde.kate", "org.kde.kate"}, {"עורך", "עורך"}}},
    {"empty text", "", Form::unreadable, {}},
    {"not JSON", "[{", Form::unreadable, {}},
    {"an object, not an array", R"({"bundleIdentifier":"a","name":"A"})", Form::unreadable, {}},
    {"object without a name", R"([{"bundleIdentifier":"a"}])", Form::unreadable, {}},
    {"objects and identifiers mixed",
     R"([{"bundleIdentifier":"a","name":"A"},"b"])",
     Form::unreadable,
     {}},
    {"numbers", "[1,2]", Form::unreadable, {}},
};

class ExcludedAppsListDecode : public testing::TestWithParam<ExcludedAppsCase> {};

TEST_P(ExcludedAppsListDecode, ReadsEveryFormTheCaptureRulesRead) {
    const ExcludedAppsCase& c = GetParam();
    const auto list = ExcludedAppsList::decode(c.stored);
    EXPECT_EQ(list.form, c.form);
    EXPECT_EQ(list.apps, c.apps);
    // The older plain form stays editable; unreadable is the one form that closes editing.
    EXPECT_EQ(list.isEditable(), c.form != Form::unreadable);

    // What the settings show is what the capture rules exclude, apart from the built-ins.
    std::unordered_set<std::string> shown;
    // Collecting into a set folds duplicates: the row that lists "a" twice shows just {"a"}, which
    // can be compared with the filter's identifiers.
    for (const ExcludedApp& app : list.apps)
        shown.insert(app.bundleIdentifier);
    // The list leaves the built-ins out, so they are also taken from the filter's result before
    // comparing. For an unreadable row both sets must then be empty: the filter may not exclude
    // something the list fails to show.
    auto honoured = PasteboardFilter::decodeExcludedBundleIDs(c.stored);
    std::erase_if(honoured, [](const std::string& id) {
        return PasteboardFilter::builtInExcludedBundleIDs().contains(id);
    });
    EXPECT_EQ(shown, honoured);
}

INSTANTIATE_TEST_SUITE_P(Table, ExcludedAppsListDecode, testing::ValuesIn(decodeCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique, so "not JSON" becomes not_JSON. Two
                             // rows differing only in punctuation would collide. The cast keeps
                             // the argument of isalnum non-negative, since other negative values
                             // than EOF are undefined there.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(ExcludedAppsList, EncodesCompactlyWithoutBuiltIns) {
    EXPECT_EQ(ExcludedAppsList::encode({}), "[]");
    // Two of the three entries are built-ins, so only the emoji one is written. Encoding filters
    // as decoding does, which keeps built-ins out of newly stored text.
    EXPECT_EQ(ExcludedAppsList::encode({{"org.kde.kwalletmanager5", "KWalletManager"},
                                        {"org.example.emoji", "🌱"},
                                        {"com.apple.Passwords", "Passwords"}}),
              R"([{"bundleIdentifier":"org.example.emoji","name":"🌱"}])");
    EXPECT_EQ(ExcludedAppsList::encode({{"a", "bad \xc3"}}), std::nullopt);
}

// One editing row. Additions use the fixed name "Name", so that name in written marks the entry
// the edit put there.
struct EditCase {
    const char* name;
    std::optional<std::string> stored;
    bool add; // else remove
    std::string id;
    std::optional<std::string> written; // none: nothing is to be stored
};

// A successful edit rewrites the whole value in the objects form: adding "b" to ["org.kde.kate"]
// first turns the old identifier into an object named after itself, then appends "b". That is also
// why removing the unlisted "zzz" still returns text, now with bundleIdentifier ahead of name.
// Adding is stricter and returns nothing for an identifier that is already listed or built in.
const EditCase editCases[] = {
    {"add to nothing stored", std::nullopt, true, "org.kde.kate",
     R"([{"bundleIdentifier":"org.kde.kate","name":"Name"}])"},
    {"add appends after the first", R"([{"bundleIdentifier":"a","name":"A"}])", true, "b",
     R"([{"bundleIdentifier":"a","name":"A"},{"bundleIdentifier":"b","name":"Name"}])"},
    {"add of a listed identifier refused", R"([{"bundleIdentifier":"a","name":"A"}])", true, "a",
     std::nullopt},
    {"add refused while a duplicate is there",
     R"([{"bundleIdentifier":"a","name":"A"},{"bundleIdentifier":"a","name":"A"}])", true, "a",
     std::nullopt},
    {"add of a built-in refused", "[]", true, "com.apple.keychainaccess", std::nullopt},
    {"add of a Linux built-in refused", "[]", true, "org.gnome.seahorse.Application", std::nullopt},
    {"add drops a stored built-in",
     R"([{"bundleIdentifier":"com.apple.Passwords","name":"Passwords"}])", true, "a",
     R"([{"bundleIdentifier":"a","name":"Name"}])"},
    {"add keeps the older identifiers, now as objects", R"(["org.kde.kate"])", true, "b",
     R"([{"bundleIdentifier":"org.kde.kate","name":"org.kde.kate"},)"
     R"({"bundleIdentifier":"b","name":"Name"}])"},
    {"add to an unreadable value leaves it alone", "not json", true, "a", std::nullopt},
    {"add to a mixed array leaves it alone", R"([{"bundleIdentifier":"a","name":"A"},"b"])", true,
     "c", std::nullopt},
    {"remove every entry of the identifier",
     R"([{"bundleIdentifier":"a","name":"A"},{"bundleIdentifier":"b","name":"B"},)"
     R"({"bundleIdentifier":"a","name":"A2"}])",
     false, "a", R"([{"bundleIdentifier":"b","name":"B"}])"},
    {"remove the last entry stores an empty array", R"([{"bundleIdentifier":"a","name":"A"}])",
     false, "a", "[]"},
    {"remove of an unlisted identifier still writes", R"([{"name":"A","bundleIdentifier":"a"}])",
     false, "zzz", R"([{"bundleIdentifier":"a","name":"A"}])"},
    {"remove from the older form", R"(["a","b"])", false, "a",
     R"([{"bundleIdentifier":"b","name":"b"}])"},
    {"remove from an unreadable value leaves it alone", R"({"a":1})", false, "a", std::nullopt},
};

class ExcludedAppsListEdit : public testing::TestWithParam<EditCase> {};

TEST_P(ExcludedAppsListEdit, WritesOnlyWhatItCouldRead) {
    const EditCase& c = GetParam();
    const auto list = ExcludedAppsList::decode(c.stored);
    // The list is const, so either call builds its text from the decoded entries and leaves the
    // list as it was.
    const auto written = c.add ? list.adding(c.id, "Name") : list.removing(c.id);
    EXPECT_EQ(written, c.written);
}

INSTANTIATE_TEST_SUITE_P(Table, ExcludedAppsListEdit, testing::ValuesIn(editCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(ExcludedAppsList, AddedApplicationIsExcludedByTheCaptureRules) {
    // Starts from the older form on purpose: the edit converts it to objects, and the filter must
    // then find the converted identifier as well as the added one.
    const auto written = ExcludedAppsList::decode(R"(["org.kde.kate"])").adding("b", "B");
    ASSERT_TRUE(written);
    const auto ids = PasteboardFilter::decodeExcludedBundleIDs(written);
    EXPECT_TRUE(PasteboardFilter::isExcluded(std::string("org.kde.kate"), ids));
    EXPECT_TRUE(PasteboardFilter::isExcluded(std::string("b"), ids));
}

} // namespace
