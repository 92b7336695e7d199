#pragma once

#include "core/model/ItemKind.h"
#include "core/support/Date.h"
#include "core/support/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tandle {

// One history record. Fields in their declared order; `text` may hold only the first 500
// characters of the stored text when `isTextTruncated` is set.
struct ClipboardItem {
    Uuid id;
    ItemKind kind = ItemKind::text;
    std::optional<std::string> text;
    std::optional<std::string> ocrText;
    std::optional<std::string> imageFilename;
    std::optional<std::string> filePath;
    std::optional<std::string> fileName;
    std::optional<std::int64_t> fileSize;
    Date createdAt;
    std::optional<std::string> sourceBundleID;
    std::optional<std::string> sourceAppName;
    std::optional<std::string> originalPath;
    bool isFavorite = false;
    std::optional<std::string> imagePixelSize; // "width×height"
    std::optional<Uuid> folderID;              // the tag's id
    bool isTextTruncated = false;

    // The tag's id under its user-facing name; the same storage as folderID.
    const std::optional<Uuid>& tagID() const { return folderID; }
    void setTagID(std::optional<Uuid> id) { folderID = id; }

    // A file item whose name (else path) has one of the common video extensions.
    bool isVideoFile() const;
    // The symbol of a file item's icon: "video.fill" for videos, else "doc.fill".
    std::string fileSystemIconName() const;

    friend bool operator==(const ClipboardItem&, const ClipboardItem&) = default;
};

} // namespace tandle
