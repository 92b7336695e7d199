#include "core/model/ClipboardItemJson.h"
#include "core/store/HistoryStore.h"

#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <system_error>

namespace tandle {

namespace {

// The whole file, or nothing when it cannot be read (a folder, no permission, no memory).
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    try {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return std::nullopt;
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Replaces `to` with `from`; failures leave things as they are.
void setAside(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ignored;
    std::filesystem::remove(to, ignored);
    std::filesystem::rename(from, to, ignored);
}

} // namespace

void HistoryStore::migrateLegacyJSON() {
    const auto legacy = root_ / "history.json";
    auto text = readWholeFile(legacy);
    if (!text)
        return; // tried again at the next start
    auto decoded = decodeClipboardItemsFromText(*text);
    text.reset();
    if (!decoded) {
        setAside(legacy, root_ / "history.json.bak");
        return;
    }
    auto records = std::move(decoded).value();
    for (auto& record : records) {
        // The name is later joined to the images folder and removed: it must stay inside it.
        if (record.imageFilename && !imageFiles::isPlainFileName(*record.imageFilename))
            record.imageFilename.reset();
    }
    // Written at once, at the start, before the window is read. Records the database did not
    // take stay in the file for the next start.
    const auto written = writer_->writeNow([&records](SQLiteHistoryDatabase& database) {
        return database.insertBatch(records) ? HistoryWriter::Outcome{}
                                             : database.lastFault().value_or(StorageFault{});
    });
    if (written)
        return;
    setAside(legacy, root_ / "history.json.migrated");
}

} // namespace tandle
