#pragma once

#include <string>
#include <utility>

namespace tandle {

// What a read of an item's complete text found. Only a whole text stands for the item: the
// listed beginning of a text that could not be read is never handed on as if it were all of it.
struct FullText {
    enum class Outcome {
        whole,      // `text` is the item's complete text
        rowGone,    // no row holds the item any more (deleted meanwhile, by another program too)
        readFailed, // the text could not be read (a damaged page, a lock held past the wait)
    };

    Outcome outcome = Outcome::readFailed;
    std::string text; // empty unless whole

    static FullText of(std::string text) { return {Outcome::whole, std::move(text)}; }
    bool isWhole() const { return outcome == Outcome::whole; }
    bool operator==(const FullText&) const = default;
};

} // namespace tandle
