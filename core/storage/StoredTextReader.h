#pragma once

#include "core/storage/FullText.h"
#include "core/storage/PinnedFile.h"
#include "core/support/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_blob;

namespace tandle {

// Reads one stored text from its start to its end, a piece at a time, on a read-only connection
// of its own: the program's connection is never held, so the main thread's reads never wait for
// it, and the handle stays on the row, so each piece costs its own bytes (a handle opened anew
// at an offset walks the text's pages from its start again). The connection's read transaction
// keeps every piece of the same version of the text, whatever is written meanwhile. A pinned
// file is read only while its path names it (PinnedFile): the reader is not open otherwise.
// Any thread; one thread at a time.
class StoredTextReader {
public:
    StoredTextReader(const PinnedFile& file, const Uuid& id);
    ~StoredTextReader();
    StoredTextReader(const StoredTextReader&) = delete;
    StoredTextReader& operator=(const StoredTextReader&) = delete;

    // False when the file, the row or a text in it could not be opened (a NULL, a number).
    bool isOpen() const { return blob_ != nullptr; }
    // Not open because the file, read whole, holds no row for the item: it was deleted.
    bool foundNoRow() const { return noRow_; }
    std::int64_t storedBytes() const { return size_; }
    // The next at most `bytes` bytes (a piece may end inside a character); empty at the end;
    // nothing when the read fails.
    std::optional<std::string> next(std::size_t bytes);
    // The same written at `out`, which has room for them: how many; nothing when the read fails.
    std::optional<std::size_t> nextInto(char* out, std::size_t bytes);
    // The rest of the text from where the reading stands, whole.
    std::optional<std::string> rest();

private:
    sqlite3* db_ = nullptr;
    sqlite3_blob* blob_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t offset_ = 0;
    bool noRow_ = false;
};

// The whole stored text of `id` read that way; nothing when the connection, the row or its text
// cannot be opened.
std::optional<std::string> readStoredTextApart(const PinnedFile& file, const Uuid& id);
// The same, a piece of `pieceBytes` at a time, asking `stop` before each piece: once it says so
// the read ends there and fails, never a part taken for the whole. Whether the row was found
// gone is told apart from a read that failed.
FullText readStoredTextApart(const PinnedFile& file, const Uuid& id,
                             const std::function<bool()>& stop,
                             std::size_t pieceBytes = 1024 * 1024);

// Whether the stored text of `id` is `text`, compared that way a piece at a time (texts of other
// sizes are not read at all); nothing when the connection, the row or its text cannot be opened.
std::optional<bool> storedTextIsApart(const PinnedFile& file, const Uuid& id,
                                      std::string_view text);

} // namespace tandle
