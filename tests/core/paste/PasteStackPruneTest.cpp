/*
 * Checks what a paste stack holds, and where its cursor stands, after items are dropped from it.
 * The fixture maps letters to items and back, so a test starts a stack, moves the cursor, prunes
 * and reads the rest as a string. The cursor follows its item while that is kept, else goes to the
 * next kept item, else to the last one. Losing every item clears the stack, and a used-up queue
 * stays past its end.
 */
#include "core/paste/PasteStack.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

using namespace tandle;

namespace {

struct PruneCase {
    const char* name;
    int cursor;       // where the stack stands before pruning
    std::string keep; // letters of the items still present
    std::string expectedItems;
    int expectedCursor;
    // Dropping an item fires once even if the cursor keeps its number; a prune that drops nothing
    // does not fire.
    int expectedFires; // callbacks caused by the prune itself
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const PruneCase& c, std::ostream* os) {
    *os << c.name;
}

// The stack is always ABC before the prune. With the cursor at 2 and "BC" kept, one item before C
// is gone, so the cursor becomes 1 and still means C. With "AB" kept, C itself is gone with
// nothing after it, so the cursor falls to B at 1, in loop mode too: it does not wrap to A.
const PruneCase pruneCases[] = {
    {"CurrentDroppedNextMovesUnder", 1, "AC", "AC", 1, 1},
    {"CurrentKeptStaysOnIt", 1, "AB", "AB", 1, 1},
    {"LastDroppedCursorFallsToNewLast", 2, "AB", "AB", 1, 1},
    {"EarlierDroppedCursorFollowsItem", 2, "BC", "BC", 1, 1},
    {"FirstDroppedUnderCursor", 0, "BC", "BC", 0, 1},
    {"TwoDroppedAroundCursor", 1, "B", "B", 0, 1},
    {"AllKeptChangesNothing", 1, "ABC", "ABC", 1, 0},
    {"UnknownIdsBesideAllKept", 2, "ABCXY", "ABC", 2, 0},
    {"NoneKeptClears", 1, "", "", 0, 1},
    {"NoneOfTheStackKeptClears", 0, "XY", "", 0, 1},
};

// A stack of items named by one letter each, so cases read as "ABC" -> "AC".
class LetteredStack : public ::testing::Test {
protected:
    ClipboardItem itemFor(char letter) {
        // A letter gets its id on first use and keeps it, so the ids passed to prune match the
        // items given to start. A letter such as X, never started, yields an id the stack does not
        // know.
        auto [it, inserted] = byLetter.try_emplace(letter);
        if (inserted) {
            it->second.id = Uuid::generate();
            it->second.text = std::string(1, letter);
        }
        return it->second;
    }

    std::unordered_set<Uuid> ids(const std::string& letters) {
        std::unordered_set<Uuid> set;
        for (char letter : letters) {
            set.insert(itemFor(letter).id);
        }
        return set;
    }

    std::string letters() const {
        std::string out;
        for (const auto& item : stack.items()) {
            out += item.text.value_or("?");
        }
        return out;
    }

    std::map<char, ClipboardItem> byLetter;
    PasteStack stack;
    int fires = 0;
};

// LetteredStack already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PasteStackPrune : public LetteredStack,
                        public ::testing::WithParamInterface<std::tuple<PruneCase, bool>> {};

TEST_P(PasteStackPrune, KeepsOrderAndMovesCursorToTheRightItem) {
    const auto& [c, looping] = GetParam();
    stack.start({itemFor('A'), itemFor('B'), itemFor('C')}, looping);
    ASSERT_TRUE(stack.jump(c.cursor));
    // Set after start and jump, which fire as well, so that fires counts the prune alone.
    stack.setOnChange([this] { ++fires; });

    stack.prune(ids(c.keep));

    EXPECT_EQ(letters(), c.expectedItems);
    EXPECT_EQ(stack.cursor(), c.expectedCursor);
    EXPECT_EQ(fires, c.expectedFires);
    // Clearing also ends loop mode, so a stack started as a loop is expected to report false here.
    const bool cleared = c.expectedItems.empty();
    EXPECT_EQ(stack.isLooping(), looping && !cleared);
    EXPECT_EQ(stack.isActive(), !cleared);
}

INSTANTIATE_TEST_SUITE_P(Cases, PasteStackPrune,
                         ::testing::Combine(::testing::ValuesIn(pruneCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Loop" : "_Queue");
                         });

using PasteStackPruneOnly = LetteredStack;

// Three steps on three items leave the cursor at 3, one past the end. After the prune to one item
// it is 1, again one past the end, so A is not offered anew.
TEST_F(PasteStackPruneOnly, UsedUpQueueStaysUsedUp) {
    stack.start({itemFor('A'), itemFor('B'), itemFor('C')}, false);
    stack.next();
    stack.next();
    stack.next();
    ASSERT_FALSE(stack.isActive());
    stack.setOnChange([this] { ++fires; });

    stack.prune(ids("A"));

    EXPECT_EQ(letters(), "A");
    EXPECT_EQ(stack.cursor(), 1);
    EXPECT_FALSE(stack.isActive());
    EXPECT_EQ(stack.remaining(), 0);
    EXPECT_EQ(fires, 1);
    EXPECT_EQ(stack.next(), std::nullopt);
}

TEST_F(PasteStackPruneOnly, PredicateDecidesPerItemWithTheSameCursorRules) {
    stack.start({itemFor('A'), itemFor('B'), itemFor('C')}, false);
    stack.jump(1);
    std::vector<std::string> asked;
    bool sawNewItemsInCallback = false;
    // The callback reads the stack itself, which proves that the items are already replaced when
    // it runs.
    stack.setOnChange([&] { sawNewItemsInCallback = letters() == "AC"; });

    stack.pruneKeeping([&](const ClipboardItem& item) {
        asked.push_back(*item.text);
        return item.text != "B";
    });

    // The predicate is asked once per item, in stack order.
    EXPECT_EQ(asked, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(letters(), "AC");
    EXPECT_EQ(stack.cursor(), 1);
    EXPECT_TRUE(sawNewItemsInCallback);
    EXPECT_EQ(stack.next(), std::nullopt); // C was the last: the queue is now used up
}

} // namespace

// The current item and items before it dropped together: the next kept item comes under the
// cursor, not the one after it.
TEST_F(PasteStackPruneOnly, NextKeptItemComesUnderTheCursorWhateverWasDroppedBefore) {
    struct Case {
        int cursor;
        std::string keep;
        std::string expectedItems;
        char expectedCurrent;
    };
    const Case cases[] = {
        {1, "CD", "CD", 'C'}, // A and B (current) gone
        {2, "AD", "AD", 'D'}, // B and C (current) gone
        {2, "D", "D", 'D'},
        {3, "B", "B", 'B'}, // current was last: the last kept item
    };
    for (const Case& c : cases) {
        for (bool looping : {false, true}) {
            SCOPED_TRACE(c.keep + (looping ? " loop" : " queue"));
            // The same stack serves each round, as start replaces its items and resets the cursor.
            stack.start({itemFor('A'), itemFor('B'), itemFor('C'), itemFor('D')}, looping);
            ASSERT_TRUE(stack.jump(c.cursor));
            stack.prune(ids(c.keep));
            EXPECT_EQ(letters(), c.expectedItems);
            // Guards the index below: a cursor equal to the total would read past the last item.
            ASSERT_LT(stack.cursor(), stack.total());
            EXPECT_EQ(stack.items()[stack.cursor()].text, std::string(1, c.expectedCurrent));
        }
    }
}
