/*
 * Reads a stored text through an incremental blob handle on a private connection. The constructor
 * does all the opening and leaves the handle null on failure, which the read methods report as
 * nothing; after that next, nextInto and rest share one offset that only moves forward. The free
 * functions build a reader for one call each and differ in what they do with the text: return it
 * whole, gather it until told to stop, or compare it.
 */
#include "core/storage/StoredTextReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

namespace tandle {

StoredTextReader::StoredTextReader(const PinnedFile& file, const Uuid& id) {
    if (openPinned(file, file.path.string(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) !=
        SQLITE_OK)
        return;
    // A writer's lock is met only while a checkpoint finishes: wait for it a little.
    sqlite3_busy_timeout(db_, 1000);
    sqlite3_stmt* statement = nullptr;
    // The bytes are read as stored: only a file of UTF-8 texts gives them as the program's own.
    bool utf8 = false;
    if (sqlite3_prepare_v2(db_, "PRAGMA encoding;", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const auto* name = sqlite3_column_text(statement, 0);
        utf8 = name && std::string_view(reinterpret_cast<const char*>(name)) == "UTF-8";
    }
    sqlite3_finalize(statement);
    // Cleared because the next prepare is skipped when the file is not UTF-8, and the finalize
    // after it would then release the first statement twice.
    statement = nullptr;
    std::optional<std::int64_t> rowid;
    if (utf8 && sqlite3_prepare_v2(db_, "SELECT rowid FROM items WHERE id = ? LIMIT 1;", -1,
                                   &statement, nullptr) == SQLITE_OK) {
        const std::string text = id.toString();
        sqlite3_bind_text(statement, 1, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW)
            rowid = sqlite3_column_int64(statement, 0);
        // Only a query that ran to its end proves the row missing; a busy or failed step leaves
        // this false.
        noRow_ = step == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    // Opening the handle begins the read transaction that the pieces are read in.
    if (!rowid || sqlite3_blob_open(db_, "main", "items", "text", *rowid, 0, &blob_) != SQLITE_OK) {
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
        return;
    }
    size_ = sqlite3_blob_bytes(blob_);
}

StoredTextReader::~StoredTextReader() {
    // The handle belongs to the connection, so it goes first; closing a null one does nothing.
    sqlite3_blob_close(blob_);
    sqlite3_close_v2(db_);
}

std::optional<std::string> StoredTextReader::next(std::size_t bytes) {
    if (!blob_)
        return std::nullopt;
    // With 10 bytes stored and 8 read, asking for 4 gives a piece of 2; at the end the piece is
    // empty.
    const auto length = std::min<std::int64_t>(size_ - offset_, static_cast<std::int64_t>(bytes));
    std::string piece(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)), '\0');
    if (!nextInto(piece.data(), piece.size()))
        return std::nullopt;
    return piece;
}

std::optional<std::size_t> StoredTextReader::nextInto(char* out, std::size_t bytes) {
    if (!blob_)
        return std::nullopt;
    const auto length = static_cast<std::size_t>(std::max<std::int64_t>(
        std::min<std::int64_t>(size_ - offset_, static_cast<std::int64_t>(bytes)), 0));
    if (length > 0 && sqlite3_blob_read(blob_, out, static_cast<int>(length),
                                        static_cast<int>(offset_)) != SQLITE_OK)
        return std::nullopt;
    // Moved only after a successful read, so a failure leaves the position where it was.
    offset_ += static_cast<std::int64_t>(length);
    return length;
}

std::optional<std::string> StoredTextReader::rest() {
    return next(static_cast<std::size_t>(size_ - offset_));
}

std::optional<std::string> readStoredTextApart(const PinnedFile& file, const Uuid& id) {
    StoredTextReader reader(file, id);
    return reader.isOpen() ? reader.rest() : std::nullopt;
}

FullText readStoredTextApart(const PinnedFile& file, const Uuid& id,
                             const std::function<bool()>& stop, std::size_t pieceBytes) {
    const FullText failed{FullText::Outcome::readFailed, {}};
    StoredTextReader reader(file, id);
    if (!reader.isOpen())
        return reader.foundNoRow() ? FullText{FullText::Outcome::rowGone, {}} : failed;
    // Each piece is read straight into its place in the text: stopping costs no piece held apart
    // and copied again.
    std::string text(static_cast<std::size_t>(reader.storedBytes()), '\0');
    for (std::size_t offset = 0;;) {
        if (stop())
            return failed;
        // A piece size of 0 is raised to 1, since a read of 0 bytes is taken as the end below. A
        // 2.5 MiB text in 1 MiB pieces takes reads of 1, 1, 0.5 and 0 MiB, with stop asked before
        // all four.
        const std::optional<std::size_t> read =
            reader.nextInto(text.data() + offset,
                            std::min(std::max<std::size_t>(pieceBytes, 1), text.size() - offset));
        if (!read)
            return failed;
        if (*read == 0)
            return FullText::of(std::move(text));
        offset += *read;
    }
}

std::optional<bool> storedTextIsApart(const PinnedFile& file, const Uuid& id,
                                      std::string_view text) {
    StoredTextReader reader(file, id);
    if (!reader.isOpen())
        return std::nullopt;
    if (reader.storedBytes() != static_cast<std::int64_t>(text.size()))
        return false;
    constexpr std::size_t pieceBytes = 1024 * 1024;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::optional<std::string> piece = reader.next(pieceBytes);
        // The sizes matched, so an empty piece here would mean no progress; giving up keeps the
        // loop from running forever.
        if (!piece || piece->empty())
            return std::nullopt;
        if (text.compare(offset, piece->size(), *piece) != 0)
            return false;
        offset += piece->size();
    }
    return true;
}

} // namespace tandle
