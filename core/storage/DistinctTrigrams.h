#pragma once

struct sqlite3;

namespace tandle::searchIndex {

// Has the connection's trigram tokenizer hand each trigram of a value to the index once, when
// the index takes the value in (a query's trigrams pass as they come). The index's tables keep
// no positions, so a row holds the same terms either way; but the index looks every trigram up
// in its table of pending terms, and a text repeats most of its trigrams many times (a 50 MB log
// is a few thousand trigrams over and over). A set of the value's trigrams, small enough to stay
// in the cache, answers those repeats first. The file's tables keep naming the built-in
// tokenizer, so any other SQLite tool reads and writes them as before. False when the tokenizer
// cannot be wrapped (the built-in one then goes on alone).
bool registerDistinctTrigrams(sqlite3* db);

} // namespace tandle::searchIndex
