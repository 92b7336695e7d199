#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tandle::historyFile {

// What stands at a path, as far as telling one file from another goes: nothing, or a file by
// its device, inode, size and time of last change.
struct PathStamp {
    bool present = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const PathStamp&, const PathStamp&) = default;
};
PathStamp stampOf(const std::filesystem::path& path);

// The mark beside the history file that the log beside its path (SQLite's "-wal" and "-shm",
// found by name) is not the log of what the path holds: the history open was replaced (or
// removed) and its log stays there until the history is kept. It says what the path held when
// that was found, and whether a whole copy of the history open waits beside it
// (keptCopyPath) to be put in its place. An empty file whose name says it all: it takes no
// room beyond its name, on a disk that may be full.
struct LogMark {
    enum class State {
        waiting, // the history open is not copied yet
        kept,    // its whole copy is made: the log beside the path is nothing but a copy's
    };
    State state = State::waiting;
    PathStamp atPath;
    friend bool operator==(const LogMark&, const LogMark&) = default;

    // The mark's path beside `history`.
    std::filesystem::path pathBeside(const std::filesystem::path& history) const;
};

// Where the copy that keeps the history open is made before it is put at the history's path.
std::filesystem::path keptCopyPath(const std::filesystem::path& history);

// A mark found beside a history: what it says, or nothing when its name says nothing (the
// empty mark an earlier version left) or cannot be read.
struct FoundLogMark {
    std::filesystem::path path;
    std::optional<LogMark> mark;
};
std::vector<FoundLogMark> findLogMarks(const std::filesystem::path& history);

// Puts `mark` beside `history`: renamed from `current` when there is one (no room needed),
// else made. Its path, or nothing when it cannot be made (`current` then stays as it was).
std::optional<std::filesystem::path>
placeLogMark(const std::filesystem::path& history, const LogMark& mark,
             const std::optional<std::filesystem::path>& current);

// The steps of keeping a history open whose path another file took, in order: the copy is under
// way (part of it written); the mark says the copy is whole; the connection is closed; its log
// is removed from beside the path; the file at the path is set aside; the copy is put in its
// place. The mark goes last.
enum class KeepStep { copying, marked, closed, logRemoved, otherSetAside, inPlace };
// Tests end the process at a step (a kill between two changes of the folder); null in the
// program, where passing a step does nothing.
using KeepStepProbe = void (*)(KeepStep);
void setKeepStepProbe(KeepStepProbe probe);
void passKeepStep(KeepStep step);

} // namespace tandle::historyFile
