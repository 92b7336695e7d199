#include "core/store/HistoryStore.h"

#include "core/support/Clock.h"
#include "core/text/PercentEncoding.h"

#include <sys/stat.h>

#include <utility>

namespace tandle {

namespace {

// The size the file's attributes give, for folders too; absent when they cannot be read.
std::optional<std::int64_t> attributeSize(const std::filesystem::path& path) {
    struct stat attributes {};
    if (::stat(path.c_str(), &attributes) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(attributes.st_size);
}

// The last component of a path, as a URL names it: a trailing slash does not count.
std::string lastComponent(const std::filesystem::path& path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return std::filesystem::path(text).filename().string();
}

// The local path a "file://" URL (empty or "localhost" host) or an absolute path names.
std::optional<std::filesystem::path> filePathOf(std::string_view text) {
    constexpr std::string_view scheme = "file://";
    if (text.substr(0, scheme.size()) != scheme)
        return !text.empty() && text.front() == '/' ? std::optional(std::filesystem::path(text))
                                                    : std::nullopt;
    text.remove_prefix(scheme.size());
    if (text.substr(0, 9) == "localhost")
        text.remove_prefix(9);
    if (text.empty() || text.front() != '/')
        return std::nullopt;
    auto path = percentDecode(text);
    if (!path)
        return std::nullopt;
    return std::filesystem::path(*path);
}

} // namespace

void HistoryStore::addFile(const std::filesystem::path& fileURL,
                           std::optional<std::string> sourceBundleID,
                           std::optional<std::string> sourceAppName) {
    const std::string path = fileURL.string();
    auto existing = firstInWindow([&path](const ClipboardItem& record) {
        return record.kind == ItemKind::file && record.filePath == path;
    });
    if (!existing)
        existing = database_.fetchFile(path);
    if (bumpFound(existing, sourceBundleID, sourceAppName))
        return;
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::file;
    item.filePath = path;
    item.fileName = lastComponent(fileURL);
    item.fileSize = attributeSize(fileURL);
    item.createdAt = clock_.now();
    item.sourceBundleID = std::move(sourceBundleID);
    item.sourceAppName = std::move(sourceAppName);
    insert(std::move(item));
}

void HistoryStore::record(const std::optional<std::string>& text, ItemKind kind,
                          const std::optional<ImageData>& data,
                          std::optional<std::string> sourceBundleID,
                          std::optional<std::string> sourceAppName) {
    switch (kind) {
    case ItemKind::text:
        if (text)
            addText(*text, std::move(sourceBundleID), std::move(sourceAppName));
        return;
    case ItemKind::image:
        if (data)
            addImage(*data, std::move(sourceBundleID), std::move(sourceAppName), std::nullopt,
                     std::nullopt);
        return;
    case ItemKind::file:
        if (text) {
            if (auto path = filePathOf(*text))
                addFile(*path, std::move(sourceBundleID), std::move(sourceAppName));
        }
        return;
    }
}

} // namespace tandle
