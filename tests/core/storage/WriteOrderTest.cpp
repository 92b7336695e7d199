// The one rule of what the history's writer may write before what.
#include "core/storage/WriteOrder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tandle::test {
namespace {

// A queued change in a table: its rows as letters ("ab": rows a and b), "|" for a barrier, "o"
// for a reopening of the file (a barrier too), a trailing "!" for one refused and waiting for
// its retry, a leading "^" for a heavy one.
struct QueuedChange {
    std::unordered_set<Uuid> keys;
    bool barrier = false;
    bool waiting = false;
    bool heavy = false;
    bool reopening = false;
};

// The letter fills the first byte and the rest stay zero, so the same letter gives the same id in
// every change. That is how two changes in a table touch the same row.
Uuid row(char name) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = static_cast<std::uint8_t>(name);
    return Uuid(bytes);
}

std::vector<QueuedChange> parse(const std::vector<std::string>& queue) {
    std::vector<QueuedChange> changes;
    for (std::string text : queue) {
        QueuedChange change;
        // The markers come off the front, then the back, before the rest is read: "^a!" is a
        // heavy, refused change of row a, and "|!" a refused barrier. An empty text is a change
        // with no rows.
        if (!text.empty() && text.front() == '^') {
            change.heavy = true;
            text.erase(0, 1);
        }
        if (!text.empty() && text.back() == '!') {
            change.waiting = true;
            text.pop_back();
        }
        // Only a text that is exactly "o" is a reopening; within a longer one the letter names a
        // row.
        if (text == "|")
            change.barrier = true;
        else if (text == "o")
            change.barrier = change.reopening = true;
        else
            for (char name : text)
                change.keys.insert(row(name));
        changes.push_back(std::move(change));
    }
    return changes;
}

std::optional<std::size_t> nextOf(const std::vector<std::string>& queue) {
    // The entries point at the key sets held in changes, so it is filled before the first pointer
    // is taken and must outlive the call to next. The result is a position in the queue counted
    // from 0, or nothing when no change may be written yet.
    const auto changes = parse(queue);
    std::vector<writeOrder::Entry> entries;
    for (const auto& change : changes)
        entries.push_back(
            {&change.keys, change.barrier, change.waiting, change.heavy, change.reopening});
    return writeOrder::next(entries);
}

struct Case {
    const char* name;
    std::vector<std::string> queue;
    std::optional<std::size_t> next;
};

TEST(WriteOrder, WhatMayBeWrittenNext) {
    // In "a!", "ab", "b", "c" the refused a holds back ab, which shares its row; b then waits for
    // ab, and c, at 3, is free. In "^a", "b!", "ab" the last shares rows with both before it, so
    // the heavy a at 0 goes.
    const std::vector<Case> cases = {
        {"nothing queued", {}, std::nullopt},
        {"the oldest first", {"a", "b"}, 0},
        {"a refused large copy does not hold back the small copies after it", {"a!", "b", "c"}, 1},
        {"a star waits for the refused copy it stars", {"a!", "a", "b"}, 2},
        {"a change of two rows waits for either", {"a!", "bc", "ca", "d"}, 1},
        {"what waits for a waiting change waits too", {"a!", "ab", "b", "c"}, 3},
        {"every change waits: the upkeep may run", {"a!", "b!"}, std::nullopt},
        {"nothing passes a barrier", {"|", "a"}, 0},
        {"a refused barrier holds back everything after it", {"|!", "a", "b"}, std::nullopt},
        {"a barrier goes before the refused changes ahead of it", {"a!", "b!", "|", "c"}, 2},
        {"a barrier waits its turn behind a change that can be written", {"a", "|", "b"}, 0},
        {"a change with no rows passes the waiting ones", {"a!", ""}, 1},
        {"a heavy copy lets the lighter copies after it go first", {"^a", "b", "c"}, 1},
        {"what depends on a heavy copy waits for it", {"^a", "a"}, 0},
        {"a heavy copy goes when nothing lighter can", {"^a", "b!", "ab"}, 0},
        {"a heavy copy goes before a barrier behind it", {"^a", "|", "b"}, 0},
        {"a reopening goes before a refused barrier it may mend", {"a!", "|!", "b", "o"}, 3},
        {"a refused reopening lets nothing pass", {"|!", "o!", "a"}, std::nullopt},
        {"a reopening waits for a barrier that can be written", {"|", "o"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextOf(c.queue), c.next) << c.name;
}

} // namespace
} // namespace tandle::test
