#pragma once

#include <string>
#include <string_view>

namespace tandle::searchIndex {

// A value as handed to the index (indexedText) with its repeats left out: the runs of the value
// where a trigram first occurs, joined by U+0001. Its trigrams are every trigram of the value,
// plus at each join a few that hold U+0001 (which only a query holding U+0001 or a NUL asks
// for), so the index finds the value for every query it found it for; but a text that repeats
// its trigrams (a log is a few thousand trigrams over and over) hands the index a fraction of
// them, where each one costs a look-up in its table of pending terms. The index takes this text
// with SQLite's own tokenizer, so it is just what any SQLite builds from it. A value without
// repeats comes back as it is.
std::string distinctTrigrams(std::string_view indexed);

} // namespace tandle::searchIndex
