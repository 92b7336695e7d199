#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace tandle::historyFile {

// A file as a look at it saw it: the file itself, by its device, inode and birth time (an inode
// number freed and given to a new file is another file). Taken without opening it: closing a
// descriptor of ours on a file drops the locks every connection of the process holds on it.
struct FileLook {
    bool present = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t bornNanoseconds = 0;
    friend bool operator==(const FileLook&, const FileLook&) = default;
};

// What stands at `file` now; not present when nothing is there.
FileLook lookAt(const std::filesystem::path& file);

// While it lives, the files SQLite opens on this thread are noted with their descriptors, so that
// the file a connection opened is known by what it holds, not by its path: SQLite opens a
// database by its path, and another file put there between a look and the opening is opened
// instead. One at a time on a thread.
class OpeningWatch {
public:
    OpeningWatch();
    ~OpeningWatch();
    OpeningWatch(const OpeningWatch&) = delete;
    OpeningWatch& operator=(const OpeningWatch&) = delete;

    // The main file `db` holds, looked at through the descriptor SQLite opened it with; nothing
    // when SQLite opened no descriptor for it meanwhile (it took one a closed connection of the
    // process left open on the same file).
    std::optional<FileLook> mainFileOf(sqlite3* db) const;

private:
    std::vector<std::pair<std::string, int>> opened_;
};

} // namespace tandle::historyFile
