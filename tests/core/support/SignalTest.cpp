/*
 * Checks that slots may connect, disconnect and die at awkward moments, even during an emission,
 * and that a published value tells its listeners about changes. A slot stays connected only as
 * long as its Connection object lives, so the tests steer lifetimes with scopes, optionals and
 * vectors.
 */
#include "core/support/Signal.h"
#include "core/support/Published.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace tandle;

TEST(Signal, CallsSlotsInConnectionOrderAndStopsWhenConnectionDies) {
    Signal<int> signal;
    std::vector<int> calls;
    auto a = signal.connect([&](int v) { calls.push_back(v); });
    {
        // This connection ends with the block, so the first emission records 1 and 10 and the
        // second only 2.
        auto b = signal.connect([&](int v) { calls.push_back(v * 10); });
        signal.emit(1);
    }
    signal.emit(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 2}));
    EXPECT_EQ(signal.slotCount(), 1u);
}

TEST(Signal, SlotDisconnectingItselfDuringEmissionIsNotCalledAgain) {
    Signal<> signal;
    int calls = 0;
    // Declared before connecting, so that the slot can capture it by reference and cut its own
    // connection while running.
    Connection self;
    self = signal.connect([&] {
        ++calls;
        self.disconnect();
    });
    signal.emit();
    signal.emit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(signal.slotCount(), 0u);
}

TEST(Signal, SlotRemovedByEarlierSlotIsSkippedInSameEmission) {
    Signal<> signal;
    int laterCalls = 0;
    // The optional lets the first slot destroy this connection while the emission has yet to reach
    // its slot.
    std::optional<Connection> later;
    auto first = signal.connect([&] { later.reset(); });
    later.emplace(signal.connect([&] { ++laterCalls; }));
    signal.emit();
    EXPECT_EQ(laterCalls, 0);
}

TEST(Signal, SlotAddedDuringEmissionRunsFromNextEmission) {
    Signal<> signal;
    int added = 0;
    std::vector<Connection> keep;
    // The new connection is stored, or it would end at once. The second emission calls the slot
    // added by the first and adds another that waits, so the count is 1.
    auto first = signal.connect([&] { keep.push_back(signal.connect([&] { ++added; })); });
    signal.emit();
    EXPECT_EQ(added, 0);
    signal.emit();
    EXPECT_EQ(added, 1);
}

TEST(Signal, ConnectionOutlivingSignalIsHarmless) {
    Connection c;
    {
        // The signal dies first here, so disconnecting afterwards must not touch it.
        Signal<> signal;
        c = signal.connect([] {});
    }
    c.disconnect();
    EXPECT_FALSE(c.connected());
}

TEST(Published, SetAndMutateNotifyWithNewValue) {
    Published<std::vector<int>> items;
    std::vector<std::size_t> sizes;
    auto c = items.changed.connect([&](const std::vector<int>& v) { sizes.push_back(v.size()); });
    items.set({1, 2});
    items.mutate([](std::vector<int>& v) { v.push_back(3); });
    EXPECT_EQ(items.get(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 3}));
}

TEST(Published, HoldsDeferTheNoticeToTheEndOfTheOutermostHold) {
    Published<std::vector<int>> items;
    std::vector<std::vector<int>> told;
    auto connection = items.changed.connect([&](const auto& v) { told.push_back(v); });
    {
        // The inner hold ends without a notice because this one is still open. Its own end sends a
        // single notice with the final value, 1, 2, 3.
        const Published<std::vector<int>>::Hold outer(items);
        items.set({1});
        {
            const Published<std::vector<int>>::Hold inner(items);
            items.mutate([](std::vector<int>& v) { v.push_back(2); });
        }
        EXPECT_TRUE(told.empty());
        items.mutate([](std::vector<int>& v) { v.push_back(3); });
    }
    EXPECT_EQ(told, (std::vector<std::vector<int>>{{1, 2, 3}}));
    { const Published<std::vector<int>>::Hold unchanged(items); }
    // A hold without a change ends silently; the set below, outside any hold, is told at once.
    EXPECT_EQ(told.size(), 1u);
    items.set({});
    EXPECT_EQ(told.size(), 2u);
}
