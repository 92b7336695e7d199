#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

namespace tandle {

// What the clipboard holds, for the status-item title: a text, files (the first one's name and
// how many), an image, or anything else (nothing recordable, or contents the capture rules
// refuse).
struct PasteboardPreview {
    enum class Kind { text, file, image, other };

    Kind kind = Kind::other;
    QString text;     // text: its head (from its first visible character), enough for a title
    QString fileName; // file: the last path component of the first file
    int fileCount = 0;

    static PasteboardPreview makeText(QString text);
    static PasteboardPreview makeFile(QString name, int count);
    static PasteboardPreview image() { return {Kind::image, {}, {}, 0}; }
    static PasteboardPreview other() { return {Kind::other, {}, {}, 0}; }

    // The same case with equal payloads.
    bool operator==(const PasteboardPreview& other) const;
    bool operator!=(const PasteboardPreview& other) const { return !(*this == other); }

    // The preview of a reading: `other` when the capture rules refuse the types; else files,
    // else an image, else a non-empty text, else `other`.
    static PasteboardPreview of(const QStringList& types, const QList<QUrl>& fileUrls,
                                bool hasImage, const std::optional<QString>& string);
};

// The type names as the capture rules take them.
std::vector<std::string> typeIdentifiers(const QStringList& types);

// "text(…)", "file(name, 2)", "image", "other": for logs and test failures.
QString describe(const PasteboardPreview& preview);

} // namespace tandle
