#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tandle::historyFile {

// The file a log beside the history's path was written for. SQLite finds a file's log by name
// ("<path>-wal") and applies it to whatever file stands at the path; our record of which file
// that was is what keeps a log from meeting any other. A file is told by its device, its inode
// and its birth time (where the file system keeps one: an inode number freed and given to a new
// file is another file), and by the random id the history holds in its table `history_file`
// (fileIdTable), as read from the file alone: another database written over it in place keeps
// the inode, not the id. The id is recorded once the file alone holds it (empty until then).
struct LogOwner {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t bornNanoseconds = 0;
    std::string fileId;
    friend bool operator==(const LogOwner&, const LogOwner&) = default;
};

// What stands at `file` now, its id read from the file alone; nothing when no file is there.
std::optional<LogOwner> ownerOf(const std::filesystem::path& file);
// Whether a log written for `recorded` was written for `now`.
bool sameOwner(const LogOwner& recorded, const std::optional<LogOwner>& now);

// The table that holds a history's id, and how it is made.
inline constexpr const char* fileIdTable = "history_file";
inline constexpr const char* fileIdTableSql =
    "CREATE TABLE IF NOT EXISTS history_file (id TEXT NOT NULL);";
// The id the file at `file` holds without its log (read as an immutable file: its log is
// neither read nor changed); empty when it holds none or cannot be read, as when a fold into it
// was cut short (the file alone is then no state any commit left).
std::string fileIdAlone(const std::filesystem::path& file);
// A new random id.
std::string newFileId();

// The record beside `history` of the file its log is written for: written before a connection
// writes a frame (whenever the history is opened or kept), replaced whole and synced, so a kill
// leaves the old record or the new one.
std::filesystem::path logOwnerRecordPath(const std::filesystem::path& history);
bool recordLogOwner(const std::filesystem::path& history, const LogOwner& owner);
// The record, or nothing when there is none (an earlier version's history) or it cannot be read.
std::optional<LogOwner> readLogOwner(const std::filesystem::path& history);

// Whether the log beside `history` holds any frame (a log a reader leaves is empty).
bool logHoldsFrames(const std::filesystem::path& history);

// Whether the file at `history`, read alone (its log unread), cannot be the file a log of ours
// was written for whatever its identity: nothing there, an empty file (SQLite would drop the
// log), no SQLite file, or another application's database (its header's id not `applicationID`,
// nor unset unless the file is known to have been `markedOurs`). Page 1 is written whole, so a
// fold cut short leaves the header of one state or the other.
bool cannotOwnOurLog(const std::filesystem::path& history, std::int32_t applicationID,
                     bool markedOurs);

// Moves the log beside `history` and its index aside whole, under names SQLite pairs with no
// file ("history.sqlite3.log-set-aside-<UTC time>.wal" and ".shm"); the log's new path, or
// nothing when it could not be moved (it then stays where it is).
std::optional<std::filesystem::path> setLogAside(const std::filesystem::path& history);

// A log set aside at an end, when no one could be told: the next opening tells it
// (takeUntoldLogs, which finds each such log once).
void leaveUntold(const std::filesystem::path& setAsideLog);
std::vector<std::filesystem::path> takeUntoldLogs(const std::filesystem::path& history);

} // namespace tandle::historyFile
