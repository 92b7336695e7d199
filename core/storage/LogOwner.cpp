#include "core/storage/LogOwner.h"

#include "core/storage/FileUri.h"
#include "core/storage/UtcStamp.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace tandle::historyFile {

namespace {

namespace fs = std::filesystem;

constexpr const char* recordHeader = "tandle-log-owner 1";

void syncLogFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

} // namespace

std::optional<LogOwner> ownerOf(const fs::path& file) {
    struct statx status {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_BTIME, &status) != 0)
        return std::nullopt;
    LogOwner owner;
    owner.device = (std::uint64_t{status.stx_dev_major} << 32) | status.stx_dev_minor;
    owner.inode = status.stx_ino;
    if (status.stx_mask & STATX_BTIME)
        owner.bornNanoseconds = static_cast<std::int64_t>(status.stx_btime.tv_sec) * 1'000'000'000 +
                                status.stx_btime.tv_nsec;
    owner.fileId = fileIdAlone(file);
    return owner;
}

bool sameOwner(const LogOwner& recorded, const std::optional<LogOwner>& now) {
    return now && now->device == recorded.device && now->inode == recorded.inode &&
           now->bornNanoseconds == recorded.bornNanoseconds &&
           // A file alone that cannot be read now (a fold cut short leaves it so) is judged by
           // its inode and its header (cannotOwnOurLog).
           (recorded.fileId.empty() || now->fileId.empty() || now->fileId == recorded.fileId);
}

std::string fileIdAlone(const fs::path& file) {
    const std::string uri = fileUri(file, "immutable=1");
    std::string id;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id FROM history_file LIMIT 1;", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* text = sqlite3_column_text(statement, 0))
                id = reinterpret_cast<const char*>(text);
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return id;
}

std::string newFileId() {
    static constexpr char hex[] = "0123456789abcdef";
    std::random_device random;
    std::string id;
    for (int i = 0; i < 32; ++i)
        id += hex[random() & 0xf];
    return id;
}

fs::path logOwnerRecordPath(const fs::path& history) {
    return history.string() + ".log-owner";
}

bool recordLogOwner(const fs::path& history, const LogOwner& owner) {
    const fs::path record = logOwnerRecordPath(history);
    const fs::path fresh = record.string() + ".new";
    const std::string text = std::string(recordHeader) + "\n" + std::to_string(owner.device) + " " +
                             std::to_string(owner.inode) + " " +
                             std::to_string(owner.bornNanoseconds) + "\n" + owner.fileId + "\n";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    std::error_code error;
    if (written)
        fs::rename(fresh, record, error);
    if (!written || error) {
        fs::remove(fresh, error);
        return false;
    }
    syncLogFolder(history.parent_path());
    return true;
}

std::optional<LogOwner> readLogOwner(const fs::path& history) {
    std::ifstream in(logOwnerRecordPath(history));
    std::string first;
    if (!in || !std::getline(in, first) || first != recordHeader)
        return std::nullopt;
    LogOwner owner;
    if (!(in >> owner.device >> owner.inode >> owner.bornNanoseconds))
        return std::nullopt;
    in >> owner.fileId; // none until the file alone holds it
    return owner;
}

bool logHoldsFrames(const fs::path& history) {
    std::error_code error;
    const auto size = fs::file_size(history.string() + "-wal", error);
    return !error && size > 0;
}

bool cannotOwnOurLog(const fs::path& history, std::int32_t applicationID, bool markedOurs) {
    const int fd = ::open(history.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    unsigned char header[100] = {};
    const auto read = ::read(fd, header, sizeof header);
    ::close(fd);
    if (read < 0)
        return false; // unknown: not taken for another file
    if (read < static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header, "SQLite format 3", 16) != 0)
        return true;
    const auto id = static_cast<std::int32_t>(bigEndian32(header + 68));
    return id != applicationID && (markedOurs || id != 0);
}

std::optional<fs::path> setLogAside(const fs::path& history) {
    const std::string base = history.filename().string() + ".log-set-aside-" + utcStamp();
    fs::path target = history.parent_path() / (base + ".wal");
    std::error_code error;
    for (int n = 2; fs::exists(target, error); ++n)
        target = history.parent_path() / (base + "-" + std::to_string(n) + ".wal");
    fs::rename(history.string() + "-wal", target, error);
    if (error)
        return std::nullopt;
    // Its index goes with it: left beside the path it would describe frames no longer there.
    fs::path index = target;
    index.replace_extension(".shm");
    fs::rename(history.string() + "-shm", index, error);
    syncLogFolder(history.parent_path());
    return target;
}

void leaveUntold(const fs::path& setAsideLog) {
    const int fd =
        ::open((setAsideLog.string() + ".untold").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    syncLogFolder(setAsideLog.parent_path());
}

std::vector<fs::path> takeUntoldLogs(const fs::path& history) {
    std::vector<fs::path> found;
    const std::string prefix = history.filename().string() + ".log-set-aside-";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(history.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".wal.untold"))
            continue;
        fs::remove(entry.path(), error);
        found.push_back(entry.path().parent_path() / name.substr(0, name.size() - 7));
    }
    return found;
}

} // namespace tandle::historyFile
