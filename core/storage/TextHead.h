#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_blob;

namespace tandle {

class StatementCache;

// The beginning of a stored text: its first characters (user-perceived ones), whether the
// stored text holds more, and the stored text's size in bytes.
struct TextHead {
    std::string text;
    bool isCut = false;
    std::int64_t storedBytes = 0;
};

// The most of a stored text read for its first characters (unless they are so many that 64 bytes
// each come to more): a character longer than that (a letter under tens of thousands of
// combining marks) is read whole up to it, which keeps a page's read of each row bounded.
inline constexpr std::size_t headMaxBytes = 128 * 1024;

// The first `characters` characters of a stored text of `storedBytes` bytes, reading no more of
// it than they need: `bytes(n)` gives its first n bytes (all of it when it is shorter), nothing
// when it cannot. A few bytes a character are read first, more only for characters made of
// many code points (emoji sequences), and up to headMaxBytes for a character of thousands. The
// text is cut between two characters: one that runs past what may be read is left out with all
// after it (the text marked cut), so a first character longer than headMaxBytes gives an empty
// text, marked cut.
std::optional<TextHead>
firstCharacters(std::size_t characters, std::int64_t storedBytes,
                const std::function<std::optional<std::string>(std::size_t)>& bytes);

// Reads the beginnings of the texts of `items` without the rest of them. SQLite hands a value
// whole to every SQL function, substr included, so a page listing a 50 MB text through SQL would
// copy all of it (twice with its length): the bytes come through an incremental-I/O handle
// instead, moved from row to row. Lives for one operation of the database: while it has a
// handle open, the connection holds its read transaction.
class TextHeadReader {
public:
    TextHeadReader(sqlite3* db, StatementCache& statements);
    ~TextHeadReader();
    TextHeadReader(const TextHeadReader&) = delete;
    TextHeadReader& operator=(const TextHeadReader&) = delete;

    // The first `characters` characters of the text of the row `rowid`; nothing when the row has
    // no text or is gone. A value that is no text (a number written by another program) and the
    // texts of a file not in UTF-8 are read through SQL.
    std::optional<TextHead> read(std::int64_t rowid, std::size_t characters);
    // The stored text's size in bytes, read from the row's header alone; nothing when it has
    // no text (or no UTF-8 text).
    std::optional<std::int64_t> storedBytes(std::int64_t rowid);
    // `bytes` bytes of the row's stored text from byte `offset` (fewer at its end); nothing when
    // storedBytes would give nothing.
    std::optional<std::string> readBytes(std::int64_t rowid, std::int64_t offset,
                                         std::size_t bytes);
    // The connection it reads, for other reads of the same operation.
    sqlite3* connection() const { return db_; }

private:
    bool moveTo(std::int64_t rowid);
    // A damaged file found here is told as a statement would tell it.
    void noteDamage(int result);
    bool textIsUtf8();
    std::optional<TextHead> readThroughSql(std::int64_t rowid, std::size_t characters);

    sqlite3* db_;
    StatementCache& statements_;
    sqlite3_blob* blob_ = nullptr;
    std::optional<bool> utf8_;
};

} // namespace tandle
