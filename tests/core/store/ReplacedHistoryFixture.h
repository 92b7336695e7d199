#pragma once

#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/SlowWriteVfs.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tandle::test {

inline std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::filesystem::path> filesStartingWith(const std::filesystem::path& folder,
                                                            const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path());
    return found;
}

// Another file put at the history's path while the program runs: a store on a real history
// file whose disk can be made full, and what the user was told.
class ReplacedHistoryFixture : public HistoryStoreFixture {
protected:
    // The last close writes through the disk (it folds and removes the log): it comes while
    // the disk is still there.
    ~ReplacedHistoryFixture() override { closeConnections(); }

    void copy(const std::string& text) {
        copies.push_back(text);
        clock.advance(1);
        store->addText(text, "org.example.editor", "Editor");
        settle();
    }
    // A whole history of `rows` at `file`, as another run or program left it.
    static void writeHistory(const std::filesystem::path& file,
                             const std::vector<ClipboardItem>& rows) {
        SQLiteHistoryDatabase made(file);
        ASSERT_FALSE(made.open().has_value());
        ASSERT_TRUE(made.insertBatch(rows));
    }
    // Texts "<prefix>0" (oldest) to "<prefix><count-1>", a second apart.
    static std::vector<ClipboardItem> numbered(const std::string& prefix, int count) {
        std::vector<ClipboardItem> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(textRecord(prefix + std::to_string(i), start + i));
        return rows;
    }

    // Made before the store opens, so that its connections write through it.
    SlowWriteVfs disk;
    std::vector<std::string> copies;
};

} // namespace tandle::test
