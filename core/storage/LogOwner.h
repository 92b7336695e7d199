#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tandle::historyFile {

// What a log beside the history's path was written for. SQLite finds a file's log by name
// ("<path>-wal") and applies it to whatever file stands at the path; our record of what that was
// keeps a log from meeting any other. Not where the file sits (a copy of the folder moves every
// file): what the file is, by the random id the history holds in its table `history_file`
// (fileIdTable) as the file alone holds it (empty until it does), and the state the log goes on
// from. A log holds pages written over one state of the file: the state SQLite left when it last
// began the log over (its header's salts then change: salt1 goes one up, salt2 is drawn anew). A
// file alone can be that state or any later one the log's own copies made, never an earlier one:
// told by the count of folds the file holds beside its id, which the writer moves on before
// every fold (SQLiteHistoryDatabase), so that each state a log is begun over counts higher than
// any before.
struct LogHeader {
    std::uint32_t sequence = 0; // SQLite's count of the log's new beginnings, 0 for a new log
    std::uint32_t salt1 = 0;
    std::uint32_t salt2 = 0;
    friend bool operator==(const LogHeader&, const LogHeader&) = default;
};

struct LogOwner {
    std::string fileId;
    // The log as it was headed when recorded; nothing for one not begun yet (then one begun anew,
    // its sequence 0, goes on from `continues`).
    std::optional<LogHeader> log;
    // The least count of folds of a file the log goes on from.
    std::int64_t continues = 0;
    // The same for the log begun over after `log` (its salt1 one higher), or begun anew once it
    // was gone (its sequence 0): the file as the last fold leaves it, which counts higher than
    // any state before that fold.
    std::int64_t next = 0;
    friend bool operator==(const LogOwner&, const LogOwner&) = default;
};

// The header of the log beside `history`; nothing when it holds no frame (or is no log).
std::optional<LogHeader> logHeaderOf(const std::filesystem::path& history);

// The history's id and count of folds as the file alone holds them (read as an immutable file:
// its log is neither read nor changed): an id empty and no folds for a file read whole without
// them (an earlier version's history, or another file); nothing when it cannot be read, as when
// a fold into it was cut short (the file alone is then no state any commit left).
struct FileState {
    std::string id;
    std::int64_t folds = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};
std::optional<FileState> readFileStateAlone(const std::filesystem::path& file);

// Whether a log headed `header` and written for `recorded` goes on from the file whose state
// alone is `file`.
bool logContinues(const LogOwner& recorded, const LogHeader& header,
                  const std::optional<FileState>& file);

// The table that holds a history's id and its count of folds, and how it is made.
inline constexpr const char* fileIdTable = "history_file";
inline constexpr const char* fileIdTableSql =
    "CREATE TABLE IF NOT EXISTS history_file (id TEXT NOT NULL, folds INTEGER NOT NULL DEFAULT 0);";
// The id alone (readFileStateAlone), empty when it holds none or cannot be read.
std::string fileIdAlone(const std::filesystem::path& file);
// A new random id.
std::string newFileId();

// The record beside `history` of what its log is written for: replaced whole and synced, so a
// kill leaves the old record or the new one.
std::filesystem::path logOwnerRecordPath(const std::filesystem::path& history);
bool recordLogOwner(const std::filesystem::path& history, const LogOwner& owner);

// The record as found: none (an earlier version's history, which had none: its log is the
// file's), one that cannot be read whole (cut short, emptied, garbled: what the log is for is
// unknown), one of the version that named the file by its place (legacyPairs says whether its
// log is the file's), or a record.
struct FoundLogOwner {
    enum class Kind { none, unreadable, legacy, current };
    Kind kind = Kind::none;
    LogOwner owner;           // current; legacy: its id
    bool legacyPairs = false; // legacy: the file it names (device, inode, birth) is at the path
};
FoundLogOwner readLogOwner(const std::filesystem::path& history);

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
