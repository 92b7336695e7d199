#include "bench/store/SearchHistory.h"

#include "core/storage/SearchIndexCheck.h"
#include "core/storage/SessionRecord.h"
#include "tests/support/TempDir.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>

namespace tandle::bench {

std::vector<std::string> vocabulary() {
    std::mt19937 random(7);
    std::vector<std::string> words;
    for (int i = 0; i < 4000; ++i) {
        std::string word;
        const int length = 3 + static_cast<int>(random() % 7);
        for (int c = 0; c < length; ++c)
            word += static_cast<char>('a' + random() % 26);
        words.push_back(word);
    }
    return words;
}

double residentMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0;
}

void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string logText(std::size_t bytes) {
    static const char* const levels[] = {"INFO", "DEBUG", "WARN", "ERROR"};
    static const char* const services[] = {"gateway", "auth", "billing", "search", "mailer"};
    std::mt19937 random(5);
    std::string text;
    text.reserve(bytes + 200);
    for (long line = 0; text.size() < bytes; ++line) {
        text += "2024-03-" + std::to_string(1 + line / 100'000 % 28) +
                " 12:" + std::to_string(10 + line / 1000 % 50) + ":" +
                std::to_string(10 + line % 50) + " " + levels[random() % 4] + " [" +
                services[random() % 5] + "-" + std::to_string(random() % 16) + "] request " +
                std::to_string(random()) + " handled in " + std::to_string(random() % 900) +
                " ms\n";
    }
    return text;
}

std::string itemText(int i, const std::vector<std::string>& words, std::mt19937& random) {
    std::string text = "item " + std::to_string(i);
    if (i % 3 == 0)
        text += " lorem ipsum dolor";
    if (i % 1000 == 17)
        text += " Дом";
    if (i % 10'000 == 4321)
        text += " quartz";
    if (i % 10'000 == 777)
        text += " №5";
    while (text.size() < 200)
        text += " " + words[random() % words.size()];
    // Common among the oldest 50,000 rows only: at 100k and beyond, absent from the newest rows
    // (added last, so the other rows stay as they were).
    if (i < 50'000 && i % 2 == 0)
        text += " ü";
    return text;
}

ClipboardItem historyItem(int i, const std::vector<std::string>& words, std::mt19937& random) {
    ClipboardItem item;
    item.id = Uuid::generate();
    item.createdAt = Date{1'600'000'000.0 + i};
    item.sourceBundleID = "com.example.app" + std::to_string(i % 7);
    item.sourceAppName = "App " + std::to_string(i % 7);
    item.isFavorite = i % 20 == 5;
    if (i % 25 == 4)
        item.folderID = workTag().id;
    const auto word = [&] { return words[random() % words.size()]; };
    if (i % 10 == 2) {
        item.kind = ItemKind::file;
        item.fileName = word() + "-" + std::to_string(i) + ".pdf";
        item.filePath = "/home/user/" + word() + "/" + word() + "/" + *item.fileName;
    } else if (i % 10 == 1) {
        item.kind = ItemKind::image;
        item.imageFilename = item.id.toString() + ".png";
        item.fileSize = 20'000 + i;
        item.ocrText = word() + " " + word() + " " + word();
    } else {
        item.kind = ItemKind::text;
        item.text = itemText(i, words, random);
        if (i % 100 == 50)
            while (item.text->size() < 700)
                item.text->append(" ").append(word());
    }
    return item;
}

const CustomTag& workTag() {
    static const CustomTag tag{Uuid::parse("6A1F0C2E-1111-4222-8333-944455556666").value(), "Work",
                               Date{1'600'000'000.0}};
    return tag;
}

namespace {

// How the search histories are written: a history kept from an earlier run of another way is
// not used. Raise it whenever historyItem or writeSearchHistory changes what a history holds.
constexpr int searchHistoryFormat = 2;

// Where the history of n items is kept between runs: writing one of a million items takes
// minutes.
std::filesystem::path keptSearchHistory(int n) {
    return std::filesystem::temp_directory_path() / "tandle-bench-histories" /
           ("search-" + std::to_string(n) + "-v" + std::to_string(searchHistoryFormat)) /
           "history.sqlite3";
}

// The history file and its session record as the program's clean close left them (the file's
// time kept, so that the record still vouches for its index); false when they cannot be copied.
bool copyAsLeft(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::create_directories(to.parent_path(), error);
    const auto options = std::filesystem::copy_options::overwrite_existing;
    const auto record = historyFile::sessionRecordPath(from);
    if (!std::filesystem::copy_file(from, to, options, error))
        return false;
    // A log the close left beside it is part of what the record describes.
    const std::filesystem::path log = from.string() + "-wal";
    if (std::filesystem::exists(log, error) &&
        !std::filesystem::copy_file(log, to.string() + "-wal", options, error))
        return false;
    std::filesystem::last_write_time(to, std::filesystem::last_write_time(from), error);
    return !error &&
           std::filesystem::copy_file(record, historyFile::sessionRecordPath(to), options, error);
}

void writeSearchHistory(int n, const std::filesystem::path& file) {
    SQLiteHistoryDatabase db(file);
    (void)db.open();
    db.insertFolder(workTag());
    const auto words = vocabulary();
    std::mt19937 random(11);
    for (int first = 0; first < n; first += 50'000) {
        std::vector<ClipboardItem> batch;
        for (int i = first; i < std::min(n, first + 50'000); ++i)
            batch.push_back(historyItem(i, words, random));
        db.insertBatch(batch);
    }
    db.close();
    // Rows a batch left listed are indexed as the program would, by a build apart.
    (void)db.open();
    buildIndex(db);
    db.fetchPage(1, std::nullopt, std::nullopt, ItemCategory::all, "lorem", std::nullopt,
                 std::nullopt);
    db.close();
    // Merged into one segment, so that the figures do not follow how the rows were split into
    // the transactions that indexed them.
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    sqlite3_exec(raw, "INSERT INTO items_search(items_search) VALUES('optimize');", nullptr,
                 nullptr, nullptr);
    sqlite3_close(raw);
    // Changed behind the program's back: its index is compared with the rows, as the program
    // does apart after such an opening, and its clean close vouches for it to the openings of
    // the benchmarks.
    (void)db.open();
    db.searchIndexCompared(SearchIndexCheck(file).run() == SearchIndexVerdict::describesRows);
    buildIndex(db);
    db.close();
}

} // namespace

const std::filesystem::path& searchHistory(int n) {
    static std::map<int, std::unique_ptr<test::TempDir>> folders;
    static std::map<int, std::filesystem::path> files;
    auto& folder = folders[n];
    if (folder)
        return files[n];
    folder = std::make_unique<test::TempDir>();
    files[n] = *folder / "history.sqlite3";
    const auto kept = keptSearchHistory(n);
    if (std::filesystem::exists(historyFile::sessionRecordPath(kept)) && copyAsLeft(kept, files[n]))
        return files[n];
    writeSearchHistory(n, files[n]);
    // Kept whole or not at all: the record, copied last, says the copy is complete.
    std::error_code error;
    std::filesystem::remove_all(kept.parent_path(), error);
    if (!copyAsLeft(files[n], kept))
        std::filesystem::remove_all(kept.parent_path(), error);
    return files[n];
}

void writtenOut(const std::filesystem::path& file) {
    const int copied = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ::fdatasync(copied);
    ::close(copied);
}

void copyHistoryAsLeft(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(file, folder / "history.sqlite3");
    writtenOut(folder / "history.sqlite3");
    std::filesystem::last_write_time(folder / "history.sqlite3",
                                     std::filesystem::last_write_time(file));
    std::filesystem::copy_file(historyFile::sessionRecordPath(file),
                               historyFile::sessionRecordPath(folder / "history.sqlite3"));
}

bool buildIndex(SQLiteHistoryDatabase& db) {
    if (!db.searchIndexBuildOwed())
        return true;
    while (true) {
        const auto slice = db.runUpkeepSlice();
        if (slice.failed)
            return false;
        if (!slice.more)
            return db.hasSearchIndex();
    }
}

} // namespace tandle::bench
