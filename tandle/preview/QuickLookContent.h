#pragma once

#include "core/model/ClipboardItem.h"
#include "core/text/DetectedColor.h"
#include "core/text/DetectedURL.h"
#include "core/text/TextStatistics.h"

#include <QImage>
#include <QString>

#include <filesystem>
#include <optional>
#include <string_view>

namespace tandle {

class QuickLookViewModel;

// What the preview window shows for its model's state, worked out as plain values: the view
// only lays these out. Main thread.

// The text is nothing but the link (at most 2048 characters; "https://" or "http://" may be
// missing in front of it).
bool isPureURL(const std::optional<DetectedURL>& link, std::string_view text);
// The item's source application's name, else "Unknown".
QString quickLookSourceAppName(const std::optional<ClipboardItem>& item);
// "Text"; "PNG Image", "Image"; "PDF File", "Video", "File".
QString quickLookTypeLabel(const ClipboardItem& item,
                           const std::optional<std::filesystem::path>& imageURL);
// "1920×1080": the stored pixel size, else the decoded picture's.
std::optional<QString> quickLookPixelSizeText(const std::optional<ClipboardItem>& item,
                                              const QImage& loaded);
// The size of the image file (else of the original file) as the file manager writes it.
std::optional<QString> quickLookFileSizeText(const std::optional<ClipboardItem>& item,
                                             const std::optional<std::filesystem::path>& imageURL);
// "1,234" in the user's locale.
QString groupedNumber(std::int64_t value);
// The notice above a long text.
QString largeSnippetNotice(const TextStatistics& stats, bool isForceShowingAllText);

// Which pieces the window shows for the model's state.
struct QuickLookPieces {
    enum class Content { none, text, pureLink, imageLoading, imageUnavailable, image, file, edit };
    Content content = Content::none;
    // Text content: the one-row link card above the text, the large-snippet notice.
    std::optional<DetectedURL> link;
    bool notice = false;
    // Header: the Preview / Edit control (text) or the type pill (image, file).
    bool modeControl = false;
    std::optional<QString> typePill;
    bool unsavedMark = false;
    bool annotateButton = false;
    bool copyButton = false;
    // Footer.
    bool statistics = false;
    std::optional<DetectedColor> colour;
    std::optional<DetectedURL> linkPill;
    // "Show full text" or "Truncate preview".
    std::optional<QString> fullTextToggle;
    bool editButtons = false;
    std::optional<QString> pixelSizePill;
    std::optional<QString> fileSizePill;
    bool openInPreview = false;
    bool openInFinder = false;
};

QuickLookPieces quickLookPieces(const QuickLookViewModel& model);

} // namespace tandle
