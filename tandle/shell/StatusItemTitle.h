#pragma once

#include "tandle/platform/Clipboard.h"

#include <QString>

#include <optional>

namespace tandle {

// What the status item tells about the clipboard: its text, its files, an image, or nothing
// worth showing (also contents the capture rules refuse, such as passwords).
struct PasteboardPreview {
    enum class Kind { text, file, image, other };
    Kind kind = Kind::other;
    QString text;      // the text, or the first file's name
    int fileCount = 0; // number of files

    static PasteboardPreview textPreview(QString text) { return {Kind::text, std::move(text), 0}; }
    static PasteboardPreview filePreview(QString name, int count) {
        return {Kind::file, std::move(name), count};
    }
    static PasteboardPreview imagePreview() { return {Kind::image, {}, 0}; }
    static PasteboardPreview otherPreview() { return {}; }
    bool operator==(const PasteboardPreview& other) const {
        return kind == other.kind && text == other.text && fileCount == other.fileCount;
    }

    // Refused contents, then files, an image, a non-empty text, in this order.
    static PasteboardPreview fromContents(const ClipboardContents& contents);
};

namespace status_title {

// The short text beside (here: on hover over) the status icon, or nothing: shown only when
// "showPasteboardText" is on.
std::optional<QString> text(const PasteboardPreview& preview, bool showPasteboardText);

} // namespace status_title

} // namespace tandle
