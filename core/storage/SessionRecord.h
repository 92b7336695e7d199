#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

namespace tandle::historyFile {

// The history file as a clean close left it: a file changed by anything else since (another
// program, a restore, a copy) no longer matches.
struct FileIdentity {
    std::int64_t size = -1;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t logSize = -1; // the write-ahead log's size; -1 when there is none
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identityOf(const std::filesystem::path& file);

// The device and inode of a file: the file itself, whatever is put in its place later.
using FileNumber = std::pair<std::uint64_t, std::uint64_t>;
// That of the file at `file`; nothing while no file is there.
std::optional<FileNumber> fileNumber(const std::filesystem::path& file);

// What a session of the program says about the history file, kept beside it in
// "<name>.session": whether the session is still open (a killed or crashed program leaves it
// so), when the file last passed a full integrity check, whether damage was met while it was in
// use, the file's identity at the clean close, and whether the search index was known then to
// describe the file's rows (made by the program, or compared with every row since the opening).
struct SessionRecord {
    bool open = true;
    bool damageSeen = false;
    std::int64_t checkedAt = 0; // seconds since 1970 of the last passed check; 0: never
    FileIdentity identity;
    bool searchIndexTrusted = false; // absent from records of earlier versions
    friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};

std::filesystem::path sessionRecordPath(const std::filesystem::path& file);
// Nothing when there is no record or it cannot be read whole.
std::optional<SessionRecord> readSessionRecord(const std::filesystem::path& path);
// Replaces the record in one rename, so a reader finds the old one or the new one, never half.
bool writeSessionRecord(const std::filesystem::path& path, const SessionRecord& record);

} // namespace tandle::historyFile
