#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace tandle::searchIndex {

// What the search index took of each row when it indexed it, kept as a digest per row in
// `items_search_digest` (see SearchIndex.h), so that a check can tell, row by row, whether the
// index still describes the rows by reading each row once and comparing one number: a row
// renumbered or changed behind the program's back (a file copied through SQL text, `.dump`; an
// edit of such a text before it is loaded) gives another digest. A long row's digest covers
// what its row entry holds (its short values, the beginning of its long ones); the pieces of its
// long values are covered by `pieces_digest` of `items_search_long`, a value at a time as its
// last piece is indexed, and the value whose pieces are under way by `stream` of
// `items_search_piece_pending`.

// A digest of bytes fed in order: any piece at a time; the state between pieces a whole number
// of words long (8 bytes) is one number, kept in the file and taken up again by a later
// transaction. Not a cryptographic hash: it tells accidental changes apart.
class ValueDigest {
public:
    static constexpr std::int64_t wordBytes = 8;

    ValueDigest() = default;
    // Taken up after `fedBytes` bytes (a whole number of words) left `state`.
    ValueDigest(std::uint64_t state, std::int64_t fedBytes) : state_(state), fed_(fedBytes) {}

    void feed(std::string_view bytes);
    // What was fed so far; only meaningful after a whole number of words.
    std::uint64_t state() const { return state_; }
    std::int64_t fed() const { return fed_; }
    // The digest of all that was fed.
    std::uint64_t finish() const;

private:
    std::uint64_t state_ = 0;
    std::int64_t fed_ = 0;
    std::string tail_; // fewer than wordBytes bytes not taken in yet
};

// The digest of one value at once.
std::uint64_t digestOf(std::string_view bytes);

// How the index holds a value of a row.
enum class HeldAs : std::uint8_t {
    absent = 1, // NULL
    whole = 2,  // the value (a number as its text)
    head = 3,   // the beginning of a value longer than indexedValueBytes
};

// The digest of a row: its five indexed values in their order, each as the index holds it.
class RowDigest {
public:
    void add(int column, HeldAs held, std::uint64_t valueDigest);
    std::int64_t value() const;

private:
    std::uint64_t state_ = 0;
};

// The digest of a long row's values whose pieces are all indexed: `pieces` (0 for none) with
// value `column`'s whole digest added.
std::int64_t addPieces(std::int64_t pieces, int column, std::uint64_t valueDigest);

// One value of a row as the index takes it: its SQLite type, its size in bytes (of a text or
// blob, read from the row's header), and what the index holds of it (nothing for NULL): the
// value, or for one longer than indexedValueBytes its beginning, cut between two UTF-8
// sequences. Read through a blob handle, so that no long value is read whole.
struct HeldValue {
    int type = 0; // SQLITE_TEXT and the others
    std::int64_t bytes = 0;
    std::optional<std::string> held;

    bool isLong() const;
};
// Nothing when it cannot be read.
std::optional<HeldValue> readHeldValue(sqlite3* db, std::int64_t rowid, int column, int type);
// The digest of a row whose values are `values`, as indexing it holds them.
std::int64_t heldDigest(const std::array<HeldValue, 5>& values);

// Registers tandle_row_digest(text, ocr_text, file_name, file_path, source_app_name): the digest
// of a row without a long value, each value whole.
bool registerDigestFunction(sqlite3* db);

} // namespace tandle::searchIndex
