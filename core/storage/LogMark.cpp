/*
 * Keeps a small state in the name of an empty file beside the history, so changing it means
 * renaming, not writing content. pathBeside turns a LogMark into such a name and parseMark reads
 * it back, so the two must change together. findLogMarks collects the marks in the folder;
 * placeLogMark makes one or renames the one given, then syncs the folder. Apart from these,
 * setKeepStepProbe stores a process-wide function that passKeepStep calls.
 */
#include "core/storage/LogMark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <string_view>
#include <system_error>

namespace tandle::historyFile {

namespace {

namespace fs = std::filesystem;

// The name an earlier version gave its empty mark, which said nothing of the file.
std::string markBase(const fs::path& history) {
    return history.filename().string() + ".log-elsewhere";
}

constexpr std::string_view waitingWord = "waiting";
constexpr std::string_view keptWord = "kept";
constexpr std::string_view noneWord = "none";

// The whole text must be the number: "12x" stops short of the end and "" is an error, so neither
// passes.
template <typename Number> bool parseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "<state>_none" or "<state>_<device>_<inode>_<size>_<time>".
std::optional<LogMark> parseMark(std::string_view said) {
    // The base name is already cut off here, so an underscore in the history's own name does no
    // harm. "kept_5_77_4096_2000000005" gives five words; an empty text still gives one, so
    // front() has something to read.
    std::vector<std::string_view> words;
    while (true) {
        const auto cut = said.find('_');
        words.push_back(said.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        said.remove_prefix(cut + 1);
    }
    LogMark mark;
    // A fresh LogMark is already waiting, so only the other state needs setting.
    if (words.front() == keptWord)
        mark.state = LogMark::State::kept;
    else if (words.front() != waitingWord)
        return std::nullopt;
    if (words.size() == 2 && words[1] == noneWord)
        return mark;
    auto& stamp = mark.atPath;
    stamp.present = true;
    if (words.size() != 5 || !parseNumber(words[1], stamp.device) ||
        !parseNumber(words[2], stamp.inode) || !parseNumber(words[3], stamp.size) ||
        !parseNumber(words[4], stamp.modifiedNanoseconds))
        return std::nullopt;
    return mark;
}

// The folder's entries (the mark, the copy beside it) reach the disk before what follows.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::atomic<KeepStepProbe> keepStepProbe{nullptr};

} // namespace

PathStamp stampOf(const fs::path& path) {
    struct stat status {};
    PathStamp stamp;
    // Any failure of stat, not just a missing file, gives a stamp that is not present.
    if (::stat(path.c_str(), &status) != 0)
        return stamp;
    stamp.present = true;
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.inode = static_cast<std::uint64_t>(status.st_ino);
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.modifiedNanoseconds =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return stamp;
}

fs::path LogMark::pathBeside(const fs::path& history) const {
    std::string name =
        markBase(history) + "_" + std::string(state == State::kept ? keptWord : waitingWord) + "_";
    if (!atPath.present)
        return history.parent_path() / (name + std::string(noneWord));
    name += std::to_string(atPath.device) + "_" + std::to_string(atPath.inode) + "_" +
            std::to_string(atPath.size) + "_" + std::to_string(atPath.modifiedNanoseconds);
    return history.parent_path() / name;
}

fs::path keptCopyPath(const fs::path& history) {
    return history.string() + ".kept";
}

std::vector<FoundLogMark> findLogMarks(const fs::path& history) {
    std::vector<FoundLogMark> found;
    const std::string base = markBase(history);
    std::error_code error;
    // A folder that cannot be opened gives an empty list, just like one without marks.
    for (const auto& entry : fs::directory_iterator(history.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // Reported although it says nothing, so that its path can still be given to placeLogMark
        // as `current`.
        if (name == base)
            found.push_back({entry.path(), std::nullopt});
        else if (name.starts_with(base + "_"))
            found.push_back(
                {entry.path(), parseMark(std::string_view(name).substr(base.size() + 1))});
    }
    return found;
}

std::optional<fs::path> placeLogMark(const fs::path& history, const LogMark& mark,
                                     const std::optional<fs::path>& current) {
    const fs::path target = mark.pathBeside(history);
    if (current == target)
        return target;
    if (current) {
        std::error_code error;
        // One rename replaces the old state by the new, so a kill does not leave the folder
        // without a mark.
        fs::rename(*current, target, error);
        if (error)
            return std::nullopt;
    } else {
        // Without O_EXCL a file already at the target is accepted, which suffices because only the
        // name is read.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return std::nullopt;
        ::close(fd);
    }
    syncFolder(history.parent_path());
    return target;
}

void setKeepStepProbe(KeepStepProbe probe) {
    keepStepProbe.store(probe);
}

void passKeepStep(KeepStep step) {
    // Loaded once, so the pointer tested is the pointer called even if another thread sets it to
    // null in between.
    if (const auto probe = keepStepProbe.load())
        probe(step);
}

} // namespace tandle::historyFile
