#pragma once

#include "core/storage/BackgroundConnection.h"

#include <filesystem>
#include <optional>

struct sqlite3;

namespace tandle {

namespace searchIndex {

// Whether the search index describes every row of `items` as indexing it now would: each row
// not listed is compared, by the digest of its values as the index takes them (and of a long
// value's pieces indexed so far), with the digest recorded when it was indexed, and no row is
// held that is gone (see SearchIndexDigest.h). A row renumbered or changed behind the program's
// back (a file copied through `.dump`, a dump edited before it is loaded) is found wherever it
// lies. Reads every row once in one read transaction of its own (a long value a window at a
// time, never whole); nothing when it cannot be read.
std::optional<bool> describesRows(sqlite3* db);

} // namespace searchIndex

enum class SearchIndexVerdict {
    describesRows,
    differs,
    undecided, // could not be read to the end (locked, cancelled)
};

// One such comparison on a read-only connection of its own, for a background thread while the
// program's own connection keeps working (the log lets it read one consistent state). cancel()
// stops it and waits until its connection is closed.
class SearchIndexCheck {
public:
    // A pinned file is checked only while its path names it (PinnedFile).
    explicit SearchIndexCheck(PinnedFile file) : connection_(std::move(file)) {}
    SearchIndexCheck(const SearchIndexCheck&) = delete;
    SearchIndexCheck& operator=(const SearchIndexCheck&) = delete;

    // Runs the comparison once; undecided when it was cancelled before or during it.
    SearchIndexVerdict run();
    void cancel() { connection_.cancel(); }

private:
    BackgroundConnection connection_;
};

} // namespace tandle
