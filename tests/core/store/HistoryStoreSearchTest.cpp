/*
 * Checks which seeded texts a search finds when query and text differ in case, accents or sigma
 * form. The fixture seeds one record per text and remembers each record's label by id, then opens
 * the store. Each parameterized case runs one query and compares the labels of the results with
 * the exact expected set, so an extra hit fails as a missing one does.
 */
#include "tests/core/store/HistoryStoreFixture.h"

#include <map>
#include <set>

namespace tandle::test {
namespace {

// Texts in many scripts, each named by a label; searches fold case beyond ASCII.
class CaseFolding : public HistoryStoreFixture {
protected:
    void SetUp() override {
        const std::pair<const char*, const char*> texts[] = {
            {"cyrillic", "Дом у реки"},
            {"greek", "σοφός λόγος"},
            {"greekCapitals", "ΟΔΟΣ"},
            {"french", "été indien"},
            {"german", "Straße 5"},
            {"turkish", "İstanbul"},
            {"emoji", "party 🎉 time"},
            {"hebrew", "שלום עולם"},
            {"arabic", "مرحبا بالعالم"},
            {"ascii", "Plain ASCII"},
            {"empty", ""},
        };
        std::vector<ClipboardItem> records;
        double t = start;
        for (const auto& [label, text] : texts) {
            // Each record is one second newer than the one before, so no two share a creation
            // time.
            auto record = textRecord(text, t++);
            labels[record.id] = label;
            records.push_back(record);
        }
        seed(records);
        openStore();
    }

    // Order and repeats are lost in the set. An id that was not seeded makes at() throw, which
    // fails the test.
    std::set<std::string> labelsOf(const std::vector<ClipboardItem>& list) {
        std::set<std::string> out;
        for (const auto& record : list)
            out.insert(labels.at(record.id));
        return out;
    }

    std::map<Uuid, std::string> labels;
};

struct FoldCase {
    const char* name;
    const char* query;
    std::set<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's bytes.
void PrintTo(const FoldCase& c, std::ostream* os) {
    *os << c.name;
}

class Folding : public CaseFolding, public ::testing::WithParamInterface<FoldCase> {};

TEST_P(Folding, FindsAcrossCaseBySimpleFolding) {
    EXPECT_EQ(labelsOf(store->search(GetParam().query)), GetParam().expected);
}

// Simple folding maps one character to one: Σ, σ and ς all become σ, and ẞ becomes ß, but ß never
// becomes "ss", so "STRASSE" finds nothing. "ДОМА" folds to "дома", which "Дом у реки" does not
// contain.
INSTANTIATE_TEST_SUITE_P(
    Cases, Folding,
    ::testing::Values(
        FoldCase{"CyrillicLowerFindsCapital", "дом", {"cyrillic"}},
        FoldCase{"CyrillicCapitals", "ДОМ У РЕКИ", {"cyrillic"}},
        FoldCase{"CyrillicShort", "дО", {"cyrillic"}},
        FoldCase{"GreekCapitalsFindFinalSigma", "ΣΟΦΌΣ", {"greek"}},
        FoldCase{"GreekFinalSigmaFindsCapitalSigma", "οδος", {"greekCapitals"}},
        FoldCase{"GreekMedialSigmaFindsFinal", "σοφόσ", {"greek"}},
        FoldCase{"AccentedLatinCapitals", "ÉTÉ", {"french"}},
        FoldCase{"AccentedLatinShort", "É", {"french"}}, FoldCase{"AccentsStillCount", "ete", {}},
        FoldCase{"SharpSMatchesItself", "STRAßE", {"german"}},
        FoldCase{"CapitalSharpSFoldsToSharpS", "STRAẞE", {"german"}},
        FoldCase{"SharpSIsNotDoubleS", "STRASSE", {}},
        FoldCase{"DottedCapitalIFindsItself", "İSTANBUL", {"turkish"}},
        FoldCase{"DottedCapitalIIsNotPlainI", "istanbul", {}},
        FoldCase{"EmojiWithCapitals", "🎉 TIME", {"emoji"}},
        FoldCase{"RightToLeft", "עולם", {"hebrew"}}, FoldCase{"Arabic", "بالعالم", {"arabic"}},
        FoldCase{"AsciiAsBefore", "plain ascii", {"ascii"}}, FoldCase{"NoMatch", "ДОМА", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares addresses: an empty query must return the store's own list, not an equal copy.
TEST_F(CaseFolding, EmptyQueryIsTheWholeWindow) {
    EXPECT_EQ(&store->search(""), &store->items.get());
    EXPECT_EQ(store->search("").size(), labels.size());
}

} // namespace
} // namespace tandle::test
