/*
 * Describes the history file by its sizes, modification time and file number, and keeps a
 * session's state in a small text file beside it. The record is a header line and one line of
 * fields separated by spaces, read back by position, so the reader and the writer must keep the
 * same order.
 */
#include "core/storage/SessionRecord.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace tandle::historyFile {

namespace fs = std::filesystem;

namespace {

constexpr const char* header = "tandle-history-session 1";

std::int64_t sizeOf(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    // An empty file gives 0, a missing or unreadable one -1.
    return error ? -1 : static_cast<std::int64_t>(size);
}

} // namespace

FileIdentity identityOf(const fs::path& file) {
    FileIdentity identity;
    identity.size = sizeOf(file);
    std::error_code error;
    // Counted from the file clock's own epoch, so it compares with other file times but not with
    // `checkedAt`.
    const auto modified = fs::last_write_time(file, error);
    if (!error)
        identity.modifiedNanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch())
                .count();
    identity.logSize = sizeOf(file.string() + "-wal");
    return identity;
}

std::optional<FileNumber> fileNumber(const fs::path& file) {
    struct stat status {};
    // Follows symbolic links, so the number is that of the target. An inode is unique only within
    // its device, hence the pair.
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return std::make_pair(static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino));
}

fs::path sessionRecordPath(const fs::path& file) {
    return file.string() + ".session";
}

std::optional<SessionRecord> readSessionRecord(const fs::path& path) {
    std::ifstream in(path);
    std::string first;
    if (!in || !std::getline(in, first) || first != header)
        return std::nullopt;
    SessionRecord record;
    std::string state;
    int damage = 0;
    in >> state >> damage >> record.checkedAt >> record.identity.size >>
        record.identity.modifiedNanoseconds >> record.identity.logSize;
    if (!in || (state != "open" && state != "closed"))
        return std::nullopt;
    record.open = state == "open";
    record.damageSeen = damage != 0;
    // Read after the check above, so a record that ends before this field is still accepted, with
    // the flag left false.
    int trusted = 0;
    if (in >> trusted)
        record.searchIndexTrusted = trusted != 0;
    return record;
}

bool writeSessionRecord(const fs::path& path, const SessionRecord& record) {
    // In the same directory as the record, because a rename can't cross file systems.
    const fs::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        // A default record is written as "open 0 0 -1 0 -1 0".
        out << header << '\n'
            << (record.open ? "open" : "closed") << ' ' << (record.damageSeen ? 1 : 0) << ' '
            << record.checkedAt << ' ' << record.identity.size << ' '
            << record.identity.modifiedNanoseconds << ' ' << record.identity.logSize << ' '
            << (record.searchIndexTrusted ? 1 : 0) << '\n';
        // Buffered output reaches the file here, so that a full disk shows in the check below,
        // before the old record is replaced.
        out.flush();
        if (!out)
            return false;
    }
    std::error_code error;
    fs::rename(partial, path, error);
    if (!error)
        return true;
    fs::remove(partial, error);
    return false;
}

} // namespace tandle::historyFile
