/*
 * Decides whether a write-ahead log found beside the history goes with the file at that path, and
 * can move the log out of the way. recordLogOwner stores what the log was written for; later
 * readLogOwner, logHeaderOf and readFileStateAlone supply the record, the log's header and the
 * file's id and folds that logContinues compares. cannotOwnOurLog is a coarser test on the file's
 * first 100 bytes. setLogAside renames the log, and leaveUntold and takeUntoldLogs pass word of it
 * on through a marker file. All state lives in files beside the history, none in memory.
 */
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
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace tandle::historyFile {

namespace {

namespace fs = std::filesystem;

// The first line chooses how readLogOwner parses the rest, so a change of the record's layout
// needs a new header here.
constexpr const char* recordHeader = "tandle-log-owner 2";
// The record of the version that named the file by its device, inode and birth time.
constexpr const char* legacyHeader = "tandle-log-owner 1";

// A rename or a new name is durable only once its folder is synced. Failure is not reported to the
// caller.
void syncLogFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// SQLite stores these numbers with the highest byte first, whatever the machine: the bytes 00 00
// 10 00 give 4096.
std::uint32_t bigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

} // namespace

std::optional<LogHeader> logHeaderOf(const fs::path& history) {
    const int fd = ::open((history.string() + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    unsigned char header[32] = {};
    // pread and fstat use the same descriptor, so the header and the size describe one file even
    // if the name is moved meanwhile.
    const auto read = ::pread(fd, header, sizeof header, 0);
    struct stat status {};
    const bool sized = ::fstat(fd, &status) == 0;
    ::close(fd);
    // The buffer starts zeroed, so these values are defined even after a short read; the test
    // below then turns it down. The mask drops the lowest bit, so two magic numbers pass. With
    // pages of 4096 bytes the log must hold at least 32 + 24 + 4096 = 4152 bytes.
    const std::uint32_t magic = bigEndian32(header);
    const std::uint32_t pageSize = bigEndian32(header + 8);
    // A frame is a 24-byte header and a page.
    if (read != static_cast<ssize_t>(sizeof header) || (magic & 0xfffffffe) != 0x377f0682 ||
        !sized || status.st_size < static_cast<off_t>(sizeof header + 24 + pageSize))
        return std::nullopt;
    return LogHeader{bigEndian32(header + 12), bigEndian32(header + 16), bigEndian32(header + 20)};
}

bool logContinues(const LogOwner& recorded, const LogHeader& header,
                  const std::optional<FileState>& file) {
    // A file alone that cannot be read now (a fold cut short leaves it so) is judged by its
    // header only (cannotOwnOurLog): the log may hold what it lacks.
    if (!file)
        return true;
    // An empty recorded id skips this test and leaves the decision to the folds. A file without an
    // id does not match a record that has one.
    if (!recorded.fileId.empty() && file->id != recorded.fileId)
        return false;
    // With no header recorded, only a log never begun over can be the one meant, so any other
    // sequence is refused.
    if (!recorded.log)
        return header.sequence == 0 && file->folds >= recorded.continues;
    if (header == *recorded.log)
        return file->folds >= recorded.continues;
    // Begun over after the fold the record last prepared, or begun anew over the file once the
    // log was gone (a clean end removes it; another program may then write one).
    if (header.salt1 == recorded.log->salt1 + 1 || header.sequence == 0)
        return file->folds >= recorded.next;
    return false;
}

std::optional<FileState> readFileStateAlone(const fs::path& file) {
    const std::string uri = fileUri(file, "immutable=1");
    std::optional<FileState> state;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        // The count of folds came after the id: a table without it has none.
        for (const char* sql : {"SELECT id, folds FROM history_file LIMIT 1;",
                                "SELECT id, 0 FROM history_file LIMIT 1;"}) {
            sqlite3_stmt* statement = nullptr;
            const int prepared = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            // The text belongs to the connection and may change with its next call. It is read
            // only when prepare failed; then no step has run and finalize gets a null statement,
            // so it still stands.
            const std::string_view message = sqlite3_errmsg(db);
            if (prepared == SQLITE_OK) {
                const int stepped = sqlite3_step(statement);
                if (stepped == SQLITE_ROW) {
                    const auto* text = sqlite3_column_text(statement, 0);
                    state = FileState{text ? reinterpret_cast<const char*>(text) : "",
                                      sqlite3_column_int64(statement, 1)};
                } else if (stepped == SQLITE_DONE) {
                    state = FileState{};
                }
            } else if (prepared == SQLITE_ERROR && message.starts_with("no such table")) {
                state = FileState{}; // its schema read whole, without the table
            }
            sqlite3_finalize(statement);
            // Only a missing column is worth the second query; any other outcome is final.
            if (!(prepared == SQLITE_ERROR && message.starts_with("no such column")))
                break;
        }
    }
    // Outside the success branch because a failed open can also hand back a handle that must be
    // closed.
    sqlite3_close_v2(db);
    return state;
}

// An unreadable file and one without an id look the same here; use readFileStateAlone where the
// difference matters.
std::string fileIdAlone(const fs::path& file) {
    const auto state = readFileStateAlone(file);
    return state ? state->id : std::string();
}

// Each of the 32 digits takes four random bits, 128 in all.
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
    // Five lines: header, id, log, the two counts, "end". A "-" stands for no id or no log, since
    // readLogOwner takes an empty id line for damage.
    std::string text = std::string(recordHeader) + "\n" +
                       (owner.fileId.empty() ? std::string("-") : owner.fileId) + "\n";
    text += owner.log
                ? std::to_string(owner.log->sequence) + " " + std::to_string(owner.log->salt1) +
                      " " + std::to_string(owner.log->salt2)
                : std::string("-");
    text += "\n" + std::to_string(owner.continues) + " " + std::to_string(owner.next) + "\nend\n";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure. The content is synced before the rename, or the record's
    // name could reach the disk ahead of its bytes.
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

FoundLogOwner readLogOwner(const fs::path& history) {
    FoundLogOwner found;
    std::error_code error;
    const fs::path path = logOwnerRecordPath(history);
    // symlink_status does not follow a link, so a dangling link counts as a record that cannot be
    // read, not as none.
    if (!fs::exists(fs::symlink_status(path, error)))
        return found;
    // Set ahead of the parsing so that each early return below reports the damage by itself.
    found.kind = FoundLogOwner::Kind::unreadable;
    std::ifstream in(path);
    std::string first;
    if (!in || !std::getline(in, first))
        return found;
    if (first == legacyHeader) {
        // "<device> <inode> <birth>" and the id: the file it names is the one at the path.
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t born = 0;
        if (!(in >> device >> inode >> born))
            return found;
        in >> found.owner.fileId;
        found.kind = FoundLogOwner::Kind::legacy;
        struct statx status {};
        // When the file cannot be examined the record is still legacy, with legacyPairs left
        // false.
        if (::statx(AT_FDCWD, history.c_str(), 0, STATX_INO | STATX_BTIME, &status) != 0)
            return found;
        const std::int64_t bornNow =
            status.stx_mask & STATX_BTIME
                ? static_cast<std::int64_t>(status.stx_btime.tv_sec) * 1'000'000'000 +
                      status.stx_btime.tv_nsec
                : 0;
        const std::string idNow = fileIdAlone(history);
        // The device is packed as major and minor: 8 and 1 give 8 * 2^32 + 1 = 34359738369. An id
        // missing on either side does not break the pair, but two different ids do.
        found.legacyPairs =
            ((std::uint64_t{status.stx_dev_major} << 32) | status.stx_dev_minor) == device &&
            status.stx_ino == inode && bornNow == born &&
            (found.owner.fileId.empty() || idNow.empty() || idNow == found.owner.fileId);
        return found;
    }
    if (first != recordHeader)
        return found;
    // Filled apart from `found`, so a record that breaks off halfway hands no partial owner to the
    // caller.
    LogOwner owner;
    std::string id;
    std::string logLine;
    std::string end;
    if (!std::getline(in, id) || id.empty() || !std::getline(in, logLine) ||
        !(in >> owner.continues >> owner.next >> end) || end != "end")
        return found;
    owner.fileId = id == "-" ? std::string() : id;
    if (logLine != "-") {
        std::istringstream words(logLine);
        LogHeader header;
        if (!(words >> header.sequence >> header.salt1 >> header.salt2))
            return found;
        owner.log = header;
    }
    found.kind = FoundLogOwner::Kind::current;
    found.owner = std::move(owner);
    return found;
}

// Goes by size alone, so a single byte is enough; logHeaderOf also wants a matching header and
// room for a whole frame.
bool logHoldsFrames(const fs::path& history) {
    std::error_code error;
    const auto size = fs::file_size(history.string() + "-wal", error);
    return !error && size > 0;
}

bool cannotOwnOurLog(const fs::path& history, std::int32_t applicationID, bool markedOurs) {
    const int fd = ::open(history.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a missing file proves anything; other failures, such as denied access, leave the answer
    // at false.
    if (fd < 0)
        return errno == ENOENT;
    unsigned char header[100] = {};
    const auto read = ::read(fd, header, sizeof header);
    ::close(fd);
    if (read < 0)
        return false; // unknown: not taken for another file
    // The 16 bytes compared include the terminating zero of the text, which is part of SQLite's
    // header.
    if (read < static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header, "SQLite format 3", 16) != 0)
        return true;
    const auto id = static_cast<std::int32_t>(bigEndian32(header + 68));
    // An id of 0 means unset: it rules the file out only when markedOurs is true. A matching id
    // passes either way.
    return id != applicationID && (markedOurs || id != 0);
}

std::optional<fs::path> setLogAside(const fs::path& history) {
    const std::string base = history.filename().string() + ".log-set-aside-" + utcStamp();
    fs::path target = history.parent_path() / (base + ".wal");
    std::error_code error;
    // rename would silently replace an earlier log of the same name, so a number is added,
    // beginning with "-2".
    for (int n = 2; fs::exists(target, error); ++n)
        target = history.parent_path() / (base + "-" + std::to_string(n) + ".wal");
    fs::rename(history.string() + "-wal", target, error);
    if (error)
        return std::nullopt;
    // Its index goes with it: left beside the path it would describe frames no longer there.
    fs::path index = target;
    index.replace_extension(".shm");
    // The result is ignored: the log has already moved, and there may be no index at all.
    fs::rename(history.string() + "-shm", index, error);
    syncLogFolder(history.parent_path());
    return target;
}

// The marker is the log's full name plus ".untold", the ending takeUntoldLogs looks for.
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
        // Removing the marker is what keeps a later call from reporting the log again. The log
        // itself is not looked for, so the path returned may name a file that has since gone.
        fs::remove(entry.path(), error);
        // Cuts the 7 characters of ".untold", which leaves the name ending in ".wal".
        found.push_back(entry.path().parent_path() / name.substr(0, name.size() - 7));
    }
    return found;
}

} // namespace tandle::historyFile
