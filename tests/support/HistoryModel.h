#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandle::test {

// Bytes (a text, an image's file) by their size and a hash: large values are compared without
// being held.
struct ContentDigest {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;

    static ContentDigest of(std::string_view bytes);
    std::string toString() const;
    friend bool operator==(const ContentDigest&, const ContentDigest&) = default;
};

// One row of the history as the user left it, every stored field of it.
struct ModelRow {
    Uuid id;
    ItemKind kind = ItemKind::text;
    std::optional<ContentDigest> text;
    std::optional<std::string> ocrText;
    std::optional<std::string> imageFilename;
    // The bytes of its image's file; nothing when the file is missing.
    std::optional<ContentDigest> image;
    std::optional<std::string> filePath;
    std::optional<std::string> fileName;
    std::optional<std::int64_t> fileSize;
    Date createdAt;
    std::optional<std::string> sourceBundleID;
    std::optional<std::string> sourceAppName;
    std::optional<std::string> originalPath;
    bool isFavorite = false;
    std::optional<std::string> imagePixelSize;
    std::optional<Uuid> folderID;

    bool isProtected() const { return isFavorite || folderID.has_value(); }
    // Every field, one line, for comparing and for messages.
    std::string line() const;
};

// What the views count of a history.
struct HistoryCounts {
    std::int64_t all = 0;
    std::int64_t favourites = 0;
    std::int64_t tagged = 0;
    std::int64_t images = 0;
    std::int64_t unprotected = 0;

    std::string toString() const;
    friend bool operator==(const HistoryCounts&, const HistoryCounts&) = default;
};

// A whole history as a test expects it (what the user did, kept beside the store) or as a file
// holds it: every row and every tag. Two are equal when every row and tag is, field by field.
class HistoryModel {
public:
    std::map<Uuid, ModelRow> rows;
    std::map<Uuid, CustomTag> tags;

    // The history in `folder` ("history.sqlite3" and its "images"), read with SQL of its own on a
    // connection of its own; nothing (and why in `error`) when the file cannot be read.
    static std::optional<HistoryModel> read(const std::filesystem::path& folder,
                                            std::string* error = nullptr);

    // Rows as the lists order them: newest first, the id's text deciding between equal dates.
    std::vector<const ModelRow*> newestFirst() const;
    // A list as a store shows it (newest first, texts perhaps cut) against this history's newest
    // rows, in order and field by field; empty when they agree.
    std::string listedDifferences(const std::vector<ClipboardItem>& listed) const;
    HistoryCounts counts() const;
    // One line per row and per tag, sorted.
    std::vector<std::string> lines() const;
    std::uint64_t digest() const;
    // Each row or tag that differs, and how (`ours`/`theirs` name the two sides); empty when
    // the two are equal.
    std::string differencesFrom(const HistoryModel& other, std::string_view ours = "expected",
                                std::string_view theirs = "found") const;
};

} // namespace tandle::test
