/*
 * Turns the bytes of a value into a 64-bit digest, word by word through mixWord, and then folds
 * the digests of a row's values, each with a tag for its column and form, into one number per row.
 * Two paths lead there: the SQL function works on values SQLite hands it whole, while
 * readHeldValue and heldDigest work on what is read from `items`, long values cut. Both end in
 * RowDigest, so a row without a long value gets the same number either way. Digests are stored and
 * compared later, so a change to a constant, a tag or the order of mixing makes every recorded one
 * differ.
 */
#include "core/storage/SearchIndexDigest.h"

#include "core/storage/SearchIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace tandle::searchIndex {

namespace {

// Both are odd, so multiplying by them modulo 2^64 can be undone; an even one would let different
// words meet in mixWord.
constexpr std::uint64_t multiplier1 = 0x87C37B91114253D5ULL;
constexpr std::uint64_t multiplier2 = 0x4CF5AD432745937FULL;

// One word into the state: for a given state each word gives another state, and the other way
// round, so two inputs that differ in one word never meet again.
std::uint64_t mixWord(std::uint64_t state, std::uint64_t word) {
    state ^= word * multiplier1;
    state = (state << 31) | (state >> 33);
    // The added constant keeps zeros from vanishing: state 0 with word 0 gives 0x52DCE729, not 0
    // again.
    return state * multiplier2 + 0x52DCE729;
}

// Spreads every bit of the state over the digest.
std::uint64_t spreadBits(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    return x ^ (x >> 33);
}

std::uint64_t wordFrom(const char* bytes) {
    std::uint64_t word = 0;
    // Copied because the bytes need not be aligned; the word takes the machine's byte order. Eight
    // bytes must be readable.
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::string_view valueText(sqlite3_value* value) {
    const auto* text = sqlite3_value_text(value);
    // The text is asked for before its size: the call may convert the value, and the size then
    // counts the converted bytes.
    if (!text)
        return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void rowDigestFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    RowDigest digest;
    for (int column = 0; column < count; ++column) {
        // NULL and an empty text get different tags, so one turning into the other changes the
        // digest.
        if (sqlite3_value_type(values[column]) == SQLITE_NULL)
            digest.add(column, HeldAs::absent, 0);
        else
            digest.add(column, HeldAs::whole, digestOf(valueText(values[column])));
    }
    sqlite3_result_int64(context, digest.value());
}

// The length of the longest prefix of `bytes` that ends between two UTF-8 sequences.
std::size_t wholeSequences(std::string_view bytes) {
    // Steps back over continuation bytes to the last lead byte and asks whether its sequence fits.
    // For 61 E2 82, lead stops at 2, E2 needs 3 bytes, 1 + 3 is past the end 3, and the result is
    // 1.
    std::size_t end = bytes.size();
    std::size_t lead = end;
    while (lead > 0 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return end;
    const auto first = static_cast<unsigned char>(bytes[lead - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return lead - 1 + length <= end ? end : lead - 1;
}

} // namespace

void ValueDigest::feed(std::string_view bytes) {
    constexpr auto word = static_cast<std::size_t>(wordBytes);
    fed_ += static_cast<std::int64_t>(bytes.size());
    if (!tail_.empty()) {
        // The held bytes are first filled up to a word, so the cuts between pieces don't matter: 5
        // bytes and then 6 mix one word (5 + 3) and leave 3 in the tail.
        const std::size_t taken = std::min(bytes.size(), word - tail_.size());
        tail_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        // Without this return the assignment at the end would overwrite the bytes still held.
        if (tail_.size() < word)
            return;
        state_ = mixWord(state_, wordFrom(tail_.data()));
        tail_.clear();
    }
    std::size_t at = 0;
    for (; at + word <= bytes.size(); at += word)
        state_ = mixWord(state_, wordFrom(bytes.data() + at));
    tail_.assign(bytes.substr(at));
}

std::uint64_t ValueDigest::finish() const {
    char last[static_cast<std::size_t>(wordBytes)] = {};
    std::memcpy(last, tail_.data(), tail_.size());
    // The tail is padded with zeros, so the length goes in too: "a" and "a\0" pad to the same word
    // but differ by 1 and 2. Nothing is changed here, and feeding may go on afterwards.
    return spreadBits(mixWord(mixWord(state_, wordFrom(last)), static_cast<std::uint64_t>(fed_)));
}

std::uint64_t digestOf(std::string_view bytes) {
    ValueDigest digest;
    digest.feed(bytes);
    return digest.finish();
}

void RowDigest::add(int column, HeldAs held, std::uint64_t valueDigest) {
    // Column 2 held whole gives 0x202; the same value in another column or form gives another
    // digest.
    const auto tag = static_cast<std::uint64_t>(column) << 8 | static_cast<std::uint64_t>(held);
    state_ = mixWord(mixWord(state_, tag), valueDigest);
}

std::int64_t RowDigest::value() const {
    return static_cast<std::int64_t>(spreadBits(state_));
}

std::int64_t addPieces(std::int64_t pieces, int column, std::uint64_t valueDigest) {
    const auto tag = 0x100U | static_cast<std::uint64_t>(column);
    // The result is the state for the next call, so the order in which columns are added counts.
    const auto state = mixWord(mixWord(static_cast<std::uint64_t>(pieces), tag), valueDigest);
    return static_cast<std::int64_t>(state);
}

bool HeldValue::isLong() const {
    return (type == SQLITE_TEXT || type == SQLITE_BLOB) && bytes > indexedValueBytes;
}

std::optional<HeldValue> readHeldValue(sqlite3* db, std::int64_t rowid, int column, int type) {
    HeldValue value;
    value.type = type;
    // NULL succeeds with `held` empty; a failed read returns no HeldValue at all.
    if (type == SQLITE_NULL)
        return value;
    const char* name = indexedColumnNames[column];
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) {
        // A number: short, read as text.
        sqlite3_stmt* statement = nullptr;
        const std::string sql =
            std::string("SELECT CAST(") + name + " AS TEXT) FROM items WHERE rowid = ?;";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, rowid);
            if (sqlite3_step(statement) == SQLITE_ROW)
                value.held = std::string(valueText(sqlite3_column_value(statement, 0)));
        }
        sqlite3_finalize(statement);
        if (!value.held)
            return std::nullopt;
        value.bytes = static_cast<std::int64_t>(value.held->size());
        return value;
    }
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "items", name, rowid, 0, &blob) == SQLITE_OK) {
        value.bytes = sqlite3_blob_bytes(blob);
        std::string bytes(static_cast<std::size_t>(std::min(value.bytes, indexedValueBytes)), '\0');
        if (sqlite3_blob_read(blob, bytes.data(), static_cast<int>(bytes.size()), 0) == SQLITE_OK) {
            // Only a value that was cut is trimmed; a shorter one keeps its bytes even if they end
            // in a broken sequence.
            if (value.bytes > indexedValueBytes)
                bytes.resize(wholeSequences(bytes));
            value.held = std::move(bytes);
        }
    }
    // Also reached when opening failed; closing a null handle does nothing.
    sqlite3_blob_close(blob);
    if (!value.held)
        return std::nullopt;
    return value;
}

std::int64_t heldDigest(const std::array<HeldValue, 5>& values) {
    RowDigest digest;
    for (std::size_t c = 0; c < values.size(); ++c) {
        const auto& value = values[c];
        const int column = static_cast<int>(c);
        if (!value.held)
            digest.add(column, HeldAs::absent, 0);
        else
            digest.add(column, value.isLong() ? HeldAs::head : HeldAs::whole,
                       digestOf(*value.held));
    }
    return digest.value();
}

bool registerDigestFunction(sqlite3* db) {
    // Functions belong to a connection, so each one that uses this in SQL has to register it.
    return sqlite3_create_function(db, "tandle_row_digest", 5,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   rowDigestFunction, nullptr, nullptr) == SQLITE_OK;
}

} // namespace tandle::searchIndex
