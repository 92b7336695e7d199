/*
 * Turns file paths into clipboard records, with sizes and devices read through stat. newestFirst
 * builds one record per distinct path, reusing a known record or falling back to newRecord, which
 * takes its name from lastComponent and its size from attributeSize. Nothing is kept between
 * calls.
 */
#include "core/store/FileRows.h"

#include <sys/stat.h>

namespace tandle::fileRows {

std::optional<std::int64_t> attributeSize(const std::filesystem::path& path) {
    struct stat attributes {};
    if (::stat(path.c_str(), &attributes) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(attributes.st_size);
}

std::optional<std::int64_t> deviceOf(const std::filesystem::path& path) {
    struct stat attributes {};
    if (::stat(path.c_str(), &attributes) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(attributes.st_dev);
}

std::string lastComponent(const std::filesystem::path& path) {
    std::string text = path.string();
    // "/tmp/a/" becomes "/tmp/a" and gives "a"; with the slash left on, filename() would be empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return std::filesystem::path(text).filename().string();
}

ClipboardItem newRecord(const std::filesystem::path& path) {
    ClipboardItem record;
    record.id = Uuid::generate();
    record.kind = ItemKind::file;
    record.filePath = path.string();
    record.fileName = lastComponent(path);
    record.fileSize = attributeSize(path);
    return record;
}

std::vector<ClipboardItem> newestFirst(const std::vector<std::filesystem::path>& paths,
                                       const std::unordered_map<std::string, ClipboardItem>& known,
                                       Date now) {
    std::unordered_map<std::string, std::size_t> lastPlace;
    // A later duplicate overwrites the earlier index: for a, b, a the map holds a at 2 and b at 1,
    // so the walk below skips index 0 and yields a, b.
    for (std::size_t i = 0; i < paths.size(); ++i)
        lastPlace[paths[i].string()] = i;
    std::vector<ClipboardItem> records;
    records.reserve(lastPlace.size());
    for (std::size_t i = paths.size(); i-- > 0;) {
        const std::string path = paths[i].string();
        if (lastPlace[path] != i)
            continue;
        const auto found = known.find(path);
        records.push_back(found != known.end() ? found->second : newRecord(paths[i]));
        // The record is already counted in size(), so the newest gets exactly `now` and the third
        // `now` minus 2e-6 seconds.
        records.back().createdAt =
            now.addingSeconds(-1e-6 * static_cast<double>(records.size() - 1));
    }
    return records;
}

} // namespace tandle::fileRows
