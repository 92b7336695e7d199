#include "core/storage/TextHead.h"

#include "core/storage/Statement.h"
#include "core/support/Unicode.h"

#include <sqlite3.h>

#include <algorithm>

namespace tandle {

namespace {

// Bytes read a character: enough for any text of single code points at first, then for
// sequences of up to 64 bytes (a family emoji with skin tones takes 41), then up to headMaxBytes
// for a character of many more.
constexpr std::size_t firstBytesPerCharacter = 4;
constexpr std::size_t moreBytesPerCharacter = 64;

// The first `characters` characters of `head`, the beginning of a text that holds more when
// `more` is set: then the last character of the head may be unfinished (a letter without its
// accent, an emoji without its modifier), and it is left out unless the head holds more
// characters than are asked for. A boundary followed by a character of the head is one of the
// whole text too, so what is kept ends between two of its characters.
TextHead cut(std::string head, bool more, std::size_t characters) {
    const std::size_t clusters = unicode::graphemeCountUpTo(head, characters + 1);
    std::size_t keep = std::min(clusters, characters);
    if (more && clusters <= characters && keep > 0)
        --keep;
    if (keep < clusters)
        head.resize(unicode::graphemePrefixLength(head, keep));
    return {std::move(head), more || keep < clusters, 0};
}

} // namespace

std::optional<TextHead>
firstCharacters(std::size_t characters, std::int64_t storedBytes,
                const std::function<std::optional<std::string>(std::size_t)>& bytes) {
    const auto stored = static_cast<std::size_t>(std::max<std::int64_t>(storedBytes, 0));
    const std::size_t budgets[] = {
        (characters + 1) * firstBytesPerCharacter, (characters + 1) * moreBytesPerCharacter,
        std::max((characters + 1) * moreBytesPerCharacter, headMaxBytes)};
    std::optional<std::string> head;
    for (const std::size_t wanted : budgets) {
        const std::size_t budget = std::min(stored, wanted);
        if (head && budget <= head->size())
            break;
        head = bytes(budget);
        if (!head)
            return std::nullopt;
        // Enough characters in the bytes read, or nothing more stored.
        if (head->size() >= stored ||
            unicode::graphemeCountUpTo(*head, characters + 1) > characters)
            break;
    }
    const bool more = head->size() < stored;
    if (more)
        head->resize(unicode::finishedLength(*head));
    TextHead result = cut(std::move(*head), more, characters);
    result.storedBytes = storedBytes;
    return result;
}

TextHeadReader::TextHeadReader(sqlite3* db, StatementCache& statements)
    : db_(db), statements_(statements) {}

TextHeadReader::~TextHeadReader() {
    if (blob_)
        sqlite3_blob_close(blob_);
}

void TextHeadReader::noteDamage(int result) {
    if ((result & 0xFF) == SQLITE_CORRUPT || (result & 0xFF) == SQLITE_NOTADB)
        statements_.noteDamage();
}

bool TextHeadReader::textIsUtf8() {
    if (!utf8_) {
        auto statement = statements_.prepare(db_, "PRAGMA encoding;");
        utf8_ = statement && statement.step() == SQLITE_ROW && statement.text(0) == "UTF-8";
    }
    return *utf8_;
}

bool TextHeadReader::moveTo(std::int64_t rowid) {
    if (!db_ || !textIsUtf8())
        return false;
    // A handle that failed to move is spent: the next row opens a new one.
    if (blob_ && sqlite3_blob_reopen(blob_, rowid) == SQLITE_OK)
        return true;
    if (blob_) {
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
    }
    const int opened = sqlite3_blob_open(db_, "main", "items", "text", rowid, 0, &blob_);
    if (opened == SQLITE_OK)
        return true;
    noteDamage(opened);
    sqlite3_blob_close(blob_);
    blob_ = nullptr;
    return false;
}

std::optional<std::int64_t> TextHeadReader::storedBytes(std::int64_t rowid) {
    if (!moveTo(rowid))
        return std::nullopt;
    return sqlite3_blob_bytes(blob_);
}

std::optional<std::string> TextHeadReader::readBytes(std::int64_t rowid, std::int64_t offset,
                                                     std::size_t bytes) {
    if (!moveTo(rowid))
        return std::nullopt;
    const std::int64_t stored = sqlite3_blob_bytes(blob_);
    const auto from = std::clamp<std::int64_t>(offset, 0, stored);
    std::string piece(static_cast<std::size_t>(
                          std::min<std::int64_t>(stored - from, static_cast<std::int64_t>(bytes))),
                      '\0');
    if (piece.empty())
        return piece;
    const int read = sqlite3_blob_read(blob_, piece.data(), static_cast<int>(piece.size()),
                                       static_cast<int>(from));
    noteDamage(read);
    if (read != SQLITE_OK)
        return std::nullopt;
    return piece;
}

std::optional<TextHead> TextHeadReader::read(std::int64_t rowid, std::size_t characters) {
    // A NULL, a number, a row that is gone: SQL tells which, and reads what there is.
    if (!moveTo(rowid))
        return readThroughSql(rowid, characters);
    return firstCharacters(
        characters, sqlite3_blob_bytes(blob_), [this](std::size_t n) -> std::optional<std::string> {
            std::string bytes(n, '\0');
            const int read =
                n > 0 ? sqlite3_blob_read(blob_, bytes.data(), static_cast<int>(n), 0) : SQLITE_OK;
            noteDamage(read);
            if (read != SQLITE_OK)
                return std::nullopt;
            return bytes;
        });
}

std::optional<TextHead> TextHeadReader::readThroughSql(std::int64_t rowid, std::size_t characters) {
    // substr counts code points: each character has at least one, and a cut inside the last
    // one only drops it. What it gives is bounded as a text read through a handle is.
    auto statement = statements_.prepare(
        db_, "SELECT substr(text, 1, ?2), length(text) > ?2, length(CAST(text AS BLOB)) FROM "
             "items WHERE rowid = ?1;");
    if (!statement)
        return std::nullopt;
    const std::size_t most = std::max((characters + 1) * moreBytesPerCharacter, headMaxBytes);
    statement.bindInt64(1, rowid);
    statement.bindInt64(2, static_cast<std::int64_t>(most));
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    std::optional<std::string> head = statement.text(0);
    if (!head)
        return std::nullopt;
    bool more = statement.intValue(1) != 0;
    if (head->size() > most) {
        head->resize(unicode::finishedLength(std::string_view(*head).substr(0, most)));
        more = true;
    }
    TextHead result = cut(std::move(*head), more, characters);
    result.storedBytes = statement.int64Value(2);
    return result;
}

} // namespace tandle
