/*
 * Takes single copies into the history. A copy arrives with its kind, and its text or image goes
 * to the matching add method; for a file the text must first yield a local path. A file already
 * known by that path is looked up in the window, then among the queued rows, then in the database,
 * and is bumped if found. Otherwise a new row is queued for writing and shown.
 */
#include "core/store/HistoryStore.h"

#include "core/store/FileRows.h"
#include "core/store/ReadAttempts.h"
#include "core/support/Clock.h"
#include "core/text/PercentEncoding.h"

#include <utility>

namespace tandle {

namespace {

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
    // A copy of many files still arriving may hold this path: wait behind it.
    if (!fileBatches_.empty()) {
        // Queued as a batch of one, which keeps the time of this call however long it waits.
        addFilesInBackground({fileURL}, std::move(sourceBundleID), std::move(sourceAppName));
        return;
    }
    const NotifyWhenDone notify(*this);
    const std::string path = fileURL.string();
    auto existing = firstInWindow([&path](const ClipboardItem& record) {
        return record.kind == ItemKind::file && record.filePath == path;
    });
    if (!existing) {
        if (const auto* queued = queued_.findLive([&path](const QueuedRows::Row& row) {
                return row.listed.kind == ItemKind::file && row.listed.filePath == path;
            }))
            existing = queued->listed;
    }
    // When a clear of everything is queued, the stored rows are as good as gone, so none may be
    // bumped.
    if (!existing && !queued_.clearsEverything())
        existing = readAttempts::untilRead(
            [&](bool* failed) { return database_.fetchFile(path, queued_.mask().get(), failed); },
            "file");
    // The sources are not moved here, since the new row below needs them if nothing was bumped.
    if (bumpFound(existing, sourceBundleID, sourceAppName))
        return;
    ClipboardItem item = fileRows::newRecord(fileURL);
    item.createdAt = clock_.now();
    item.sourceBundleID = std::move(sourceBundleID);
    item.sourceAppName = std::move(sourceAppName);
    // Written with the device its file is on, to tell an unmounted drive from a deleted file.
    queueFileRecords({item}, {});
    showInserted(std::move(item));
}

void HistoryStore::record(const std::optional<std::string>& text, ItemKind kind,
                          const std::optional<ImageData>& data,
                          std::optional<std::string> sourceBundleID,
                          std::optional<std::string> sourceAppName) {
    const NotifyWhenDone notify(*this);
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
        // Text that names no local path records nothing.
        if (text) {
            if (auto path = filePathOf(*text))
                addFile(*path, std::move(sourceBundleID), std::move(sourceAppName));
        }
        return;
    }
}

} // namespace tandle
