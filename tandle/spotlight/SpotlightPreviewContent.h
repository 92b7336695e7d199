#pragma once

#include "core/model/ClipboardItem.h"
#include "core/text/DetectedColor.h"
#include "core/text/DetectedSyntax.h"
#include "core/text/DetectedURL.h"
#include "core/text/DirectAction.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tandle {

// The rules behind the spotlight's preview pane, apart from its widgets: which sections an item
// shows, the link-only test, the numbered lines and the JSON copies.
namespace spotlight_preview {

enum class Section { fileBox, imageInspector, inlineEditor, textBlock, color, link, directActions };

// What the pane knows besides the item.
struct Context {
    bool hasImageFile = false; // the store holds the image's file
    bool isEditing = false;    // the inline edit is open on this item
    // The link-preview cache says the detected link is no website (false when unknown).
    bool linkIsNotWebsite = false;
};

// What the pane draws from a text, worked out once for each text it shows: for a long one off the
// main thread, so highlighting it scans nothing there.
struct TextInspection {
    std::optional<DetectedURL> link;
    std::optional<DetectedColor> color;
    // The actions that get a chip (terminal, reveal), in order.
    std::vector<DirectAction> chipActions;
    // Found in the text's first 65,536 characters.
    DetectedSyntax syntax = DetectedSyntax::plainText;
    // The text block's text: the first 100,000 characters.
    QString shown;
    int lineNumbers = 0; // lineNumberCount of `shown`
    // Whether the text is nothing but `link` (isLinkOnlyText without the cache's answer).
    bool linkOnly = false;
};
TextInspection inspect(std::string_view text);

// The sections of the scrolling area, top to bottom. A file item shows only its file box, an
// image with a stored file only the inspector, an image without one goes on as text, described
// by `text` (inspect of the item's text, made here when not given).
std::vector<Section> sections(const ClipboardItem& item, const Context& context,
                              const TextInspection* text = nullptr);

// Whether the text is nothing but the detected link, so the plain text block is left out.
bool isLinkOnlyText(const std::optional<DetectedURL>& link, bool linkIsNotWebsite,
                    std::string_view text);

// The numbers of the line gutter: none for fewer than two lines, at most 500. Lines end at every
// newline character (line feed, carriage return, the Unicode line and paragraph separators).
int lineNumberCount(const QString& shown);

// "Prettify" / "Minify": the JSON text formatted or minified, none when it does not parse.
std::optional<std::string> jsonCopy(std::string_view text, bool pretty);

// "12,345 words · 67,890 chars" in the locale's number format.
QString editorCountsText(std::int64_t words, std::int64_t characters);

// One label of a details line: a symbol name (none for a bare text) and its text.
struct DetailsLabel {
    QString symbol;
    QString text;
    bool operator==(const DetailsLabel&) const = default;
};
using DetailsLine = std::vector<DetailsLabel>;

// The line as text, " • " between labels, as it reads on screen; a bare text (a file's
// extension) is preceded by its separator also when it stands alone ("• PDF").
QString detailsText(const DetailsLine& line);

// "1,234 chars", "56 words", "3 lines", "~300 tokens", counts in the locale's number format.
DetailsLine textStatsLine(std::int64_t characters, std::int64_t words, std::int64_t lines,
                          std::int64_t tokens);

// A file's details: its size ("12 kB") and its extension in upper case; either may be missing.
DetailsLine fileDetailsLine(const ClipboardItem& item);
// An image's details: "W×H px" when the record holds a size, and the file's size.
DetailsLine imageDetailsLine(const ClipboardItem& item,
                             const std::optional<std::int64_t>& fileBytes);

} // namespace spotlight_preview

} // namespace tandle
