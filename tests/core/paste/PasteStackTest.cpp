/*
 * Drives a paste stack through start, next, previous, jump and cancel in its two modes. A queue
 * that steps past its last item becomes inactive and ignores further moves, while a loop wraps
 * round and stays active. The fixture records the state at each change callback, so the length of
 * seen tells how many calls fired, and a refused move shows as no new entry.
 */
#include "core/paste/PasteStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tandle;

namespace {

ClipboardItem textItem(const std::string& text) {
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::text;
    item.text = text;
    // A fixed time, so the items made here differ only in id and text.
    item.createdAt = Date{1'700'000'000.0};
    return item;
}

// What the change callback saw each time it ran.
struct Seen {
    int cursor;
    int total;
    bool isActive;
    int remaining;
};

class PasteStackTest : public ::testing::Test {
protected:
    // Runs before the test body, so the first start is already counted in seen.
    void SetUp() override {
        stack.setOnChange([this] {
            seen.push_back({stack.cursor(), stack.total(), stack.isActive(), stack.remaining()});
        });
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& item : stack.items()) {
            out.push_back(item.text.value_or("?"));
        }
        return out;
    }

    ClipboardItem a = textItem("A");
    ClipboardItem b = textItem("B");
    ClipboardItem c = textItem("C");
    PasteStack stack;
    std::vector<Seen> seen;
};

TEST_F(PasteStackTest, FreshStackIsEmptyAndNotActive) {
    EXPECT_TRUE(stack.items().empty());
    EXPECT_EQ(stack.cursor(), 0);
    EXPECT_FALSE(stack.isLooping());
    EXPECT_EQ(stack.position(), 0);
    EXPECT_EQ(stack.remaining(), 0);
    EXPECT_FALSE(stack.isActive());
}

// The cursor counts from 0 and may equal the total; position counts from 1 and stops at the total.
// Cursors 0, 1, 2 and 3 thus give positions 1, 2, 3 and 3, and remaining is the total less the
// cursor.
TEST_F(PasteStackTest, QueueAdvancesToTheEndThenStaysUsedUp) {
    stack.start({a, b, c}, false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(stack.position(), 1);
    EXPECT_EQ(stack.remaining(), 3);
    EXPECT_TRUE(stack.isActive());

    EXPECT_EQ(stack.next(), b);
    EXPECT_EQ(stack.position(), 2);
    EXPECT_EQ(stack.next(), c);
    EXPECT_EQ(stack.position(), 3);
    EXPECT_EQ(stack.remaining(), 1);

    EXPECT_EQ(stack.next(), std::nullopt);
    // One callback for start and three for next: the step that ends the queue returns nothing but
    // still fires.
    ASSERT_EQ(seen.size(), 4u);
    // The callback already sees the ended state.
    EXPECT_EQ(seen.back().cursor, 3);
    EXPECT_FALSE(seen.back().isActive);
    EXPECT_EQ(seen.back().remaining, 0);
    EXPECT_EQ(stack.cursor(), 3);
    EXPECT_EQ(stack.position(), 3);
    EXPECT_EQ(stack.items().size(), 3u); // a used-up queue keeps its items

    // Once used up, the queue cannot be stepped or jumped back to life, and these refused calls
    // fire nothing.
    EXPECT_EQ(stack.next(), std::nullopt);
    EXPECT_EQ(stack.previous(), std::nullopt);
    EXPECT_EQ(stack.jump(0), std::nullopt);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(stack.cursor(), 3);
}

TEST_F(PasteStackTest, LoopWrapsBothWaysAndStaysActive) {
    stack.start({a, b, c}, true);
    EXPECT_EQ(stack.next(), b);
    EXPECT_EQ(stack.next(), c);
    EXPECT_EQ(stack.next(), a);
    EXPECT_EQ(stack.cursor(), 0);
    EXPECT_TRUE(stack.isActive());
    EXPECT_EQ(stack.previous(), c);
    EXPECT_EQ(stack.cursor(), 2);
    EXPECT_EQ(stack.previous(), b);
    EXPECT_TRUE(stack.isActive());
    // One start, three steps forward and two back.
    EXPECT_EQ(seen.size(), 6u);
}

// At the first item previous returns that item again, not nullopt, and fires although the cursor
// stays at 0.
TEST_F(PasteStackTest, QueueStepBackStopsAtTheFirstItemButStillFires) {
    stack.start({a, b, c}, false);
    EXPECT_EQ(stack.next(), b);
    EXPECT_EQ(stack.previous(), a);
    EXPECT_EQ(stack.previous(), a);
    EXPECT_EQ(stack.cursor(), 0);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(PasteStackTest, JumpLandsOnlyOnAnItemOfALiveStack) {
    stack.start({a, b, c}, false);
    // 3 is the total: a used-up queue's cursor rests there, but a jump may not put it there.
    for (int index : {3, -1, 100}) {
        EXPECT_EQ(stack.jump(index), std::nullopt) << index;
    }
    EXPECT_EQ(seen.size(), 1u);

    EXPECT_EQ(stack.jump(2), c);
    EXPECT_EQ(stack.jump(2), c); // fires even when the cursor is already there
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(stack.cursor(), 2);
}

// Nothing of the earlier stack survives a second start: neither its cursor at 2 nor its loop mode.
TEST_F(PasteStackTest, StartReplacesItemsAndResetsCursorAndMode) {
    stack.start({a, b, c}, true);
    stack.jump(2);
    stack.start({c, a}, false);
    EXPECT_EQ(texts(), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(stack.cursor(), 0);
    EXPECT_FALSE(stack.isLooping());
}

TEST_F(PasteStackTest, CancelEmptiesAndLeavesLoopMode) {
    stack.start({a, b, c}, true);
    stack.next();
    stack.cancel();
    EXPECT_TRUE(stack.items().empty());
    EXPECT_EQ(stack.cursor(), 0);
    EXPECT_FALSE(stack.isLooping());
    EXPECT_FALSE(stack.isActive());
    // start, next and cancel fire once each.
    EXPECT_EQ(seen.size(), 3u);
}

// Adds only the parameter interface, since PasteStackTest already brings the Test base and the
// recorder.
class EmptyPasteStack : public PasteStackTest, public ::testing::WithParamInterface<bool> {};

// Position is 0 here, not 1, as there is no item to stand on. Loop mode makes no difference: with
// nothing to wrap to, the stack is inactive and each move is refused without a callback.
TEST_P(EmptyPasteStack, LoadingNothingFiresButNothingMoves) {
    stack.start({}, GetParam());
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(stack.isActive());
    EXPECT_EQ(stack.position(), 0);
    EXPECT_EQ(stack.next(), std::nullopt);
    EXPECT_EQ(stack.previous(), std::nullopt);
    EXPECT_EQ(stack.jump(0), std::nullopt);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(stack.cursor(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothModes, EmptyPasteStack, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Loop" : "Queue"; });

} // namespace
