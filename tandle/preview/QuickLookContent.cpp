/*
 * Turns the model's current values into the texts and flags the preview window lays out.
 * quickLookPieces is the entry: it starts from an empty QuickLookPieces, switches on the item's
 * kind and fills in what that kind needs, calling helpers here for labels and sizes. Nothing is
 * stored between calls, so a result holds only for the state it was read from. The size of an
 * image file is read from disk during the call.
 */
#include "tandle/preview/QuickLookContent.h"

#include "core/text/SmartDetector.h"
#include "tandle/presentation/CountText.h"
#include "tandle/preview/QuickLookViewModel.h"

#include <QFileInfo>
#include <QLocale>

namespace tandle {

namespace {

constexpr qsizetype pureURLLimit = 2048;

QString pathOf(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The upper-cased extension followed by the kind, or the kind alone.
QString labelFromPath(const QString& path, const QString& kind) {
    // suffix() is the part after the last dot, so "archive.tar.gz" gives "GZ File".
    const QString extension = QFileInfo(path).suffix().toUpper();
    return extension.isEmpty() ? kind : extension + QLatin1Char(' ') + kind;
}

} // namespace

bool isPureURL(const std::optional<DetectedURL>& link, std::string_view text) {
    if (!link)
        return false;
    const QString whole = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // size() counts UTF-16 units, which are never fewer than the characters, so the costlier
    // toUcs4 count runs only above the limit: 1,500 emoji of two units each make 3,000 units but
    // 1,500 characters, and pass. Surrounding spaces count too, since trimming comes later.
    if (whole.size() > pureURLLimit && whole.toUcs4().size() > pureURLLimit)
        return false;
    const QString trimmed = whole.trimmed();
    const QString address = QString::fromStdString(link->urlString);
    return trimmed == address || QStringLiteral("https://") + trimmed == address ||
           QStringLiteral("http://") + trimmed == address;
}

QString quickLookSourceAppName(const std::optional<ClipboardItem>& item) {
    if (!item || !item->sourceAppName)
        return QStringLiteral("Unknown");
    return QString::fromStdString(*item->sourceAppName);
}

QString quickLookTypeLabel(const ClipboardItem& item,
                           const std::optional<std::filesystem::path>& imageURL) {
    switch (item.kind) {
    case ItemKind::text:
        return QStringLiteral("Text");
    case ItemKind::image: {
        // The original path goes first, so the label names the source's format even when the
        // stored copy has another extension.
        std::optional<QString> path;
        if (item.originalPath)
            path = QString::fromStdString(*item.originalPath);
        else if (imageURL)
            path = pathOf(*imageURL);
        else if (item.imageFilename)
            path = QString::fromStdString(*item.imageFilename);
        return path ? labelFromPath(*path, QStringLiteral("Image")) : QStringLiteral("Image");
    }
    case ItemKind::file: {
        // Videos are settled before the name is looked at, so their label carries no extension.
        if (item.isVideoFile())
            return QStringLiteral("Video");
        const std::optional<std::string>& name = item.fileName ? item.fileName : item.filePath;
        return name ? labelFromPath(QString::fromStdString(*name), QStringLiteral("File"))
                    : QStringLiteral("File");
    }
    }
    // Reached only when kind holds none of the three values above.
    return {};
}

std::optional<QString> quickLookPixelSizeText(const std::optional<ClipboardItem>& item,
                                              const QImage& loaded) {
    if (!item)
        return std::nullopt;
    // An empty stored size counts as missing, so the decoded picture is asked instead.
    if (item->imagePixelSize && !item->imagePixelSize->empty())
        return QString::fromStdString(*item->imagePixelSize);
    // A null image would otherwise read as "0×0".
    if (loaded.isNull())
        return std::nullopt;
    return QString::number(loaded.width()) + QChar(0x00D7) + QString::number(loaded.height());
}

std::optional<QString> quickLookFileSizeText(const std::optional<ClipboardItem>& item,
                                             const std::optional<std::filesystem::path>& imageURL) {
    if (!item)
        return std::nullopt;
    QString path;
    // A given imageURL settles the choice: when its file is missing the result is none, and
    // originalPath isn't tried.
    if (imageURL)
        path = pathOf(*imageURL);
    else if (item->originalPath)
        path = QString::fromStdString(*item->originalPath);
    else
        return std::nullopt;
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile())
        return std::nullopt;
    return byteCountText(file.size());
}

QString groupedNumber(std::int64_t value) {
    return QLocale().toString(static_cast<qlonglong>(value));
}

QString largeSnippetNotice(const TextStatistics& stats, bool isForceShowingAllText) {
    if (isForceShowingAllText)
        return QStringLiteral("Showing all ") + groupedNumber(stats.characters) +
               QStringLiteral(" characters");
    return QStringLiteral("Large snippet: previewing first ") +
           groupedNumber(stats.maxPreviewCharacters) + QStringLiteral(" of ") +
           groupedNumber(stats.characters) + QStringLiteral(" characters");
}

QuickLookPieces quickLookPieces(const QuickLookViewModel& model) {
    QuickLookPieces pieces;
    const std::optional<ClipboardItem>& item = model.item.get();
    // The defaults stand for an empty window: Content::none and no controls.
    if (!item)
        return pieces;
    const bool editing = model.isEditing.get();
    pieces.copyButton = !editing;
    switch (item->kind) {
    case ItemKind::text: {
        pieces.modeControl = true;
        const std::optional<TextStatistics>& stats = model.textStats.get();
        if (editing) {
            pieces.content = QuickLookPieces::Content::edit;
            // Compared by content, so taking back each change by hand clears the mark again.
            pieces.unsavedMark = model.editText.get() != model.originalText.get();
            pieces.statistics = true;
            // Read from the edit buffer, so the colour follows what is typed and not the stored
            // text.
            pieces.colour = SmartDetector::detectColor(model.editText.get());
            pieces.editButtons = true;
            // Leaving here keeps the link card, notice, link pill and full-text toggle unset while
            // editing.
            break;
        }
        const std::string text = item->text.value_or(std::string());
        const std::optional<DetectedURL> link = SmartDetector::detectURL(text);
        pieces.content = isPureURL(link, text) ? QuickLookPieces::Content::pureLink
                                               : QuickLookPieces::Content::text;
        // A link alone gets neither the row card nor the notice, but the link pill below is set in
        // both cases.
        if (pieces.content == QuickLookPieces::Content::text) {
            pieces.link = link;
            pieces.notice = stats && stats->isTruncated;
        }
        pieces.statistics = stats.has_value();
        pieces.colour = SmartDetector::detectColor(text);
        pieces.linkPill = link;
        // Both labels depend on isTruncated, so it has to stay true while the whole text is shown,
        // or the way back to the short preview disappears.
        if (stats && stats->isTruncated)
            pieces.fullTextToggle = model.isForceShowingAllText.get()
                                        ? QStringLiteral("Truncate preview")
                                        : QStringLiteral("Show full text");
        break;
    }
    case ItemKind::image:
        pieces.typePill = quickLookTypeLabel(*item, model.imageURL.get());
        // A decoded picture wins over the unavailable flag; with neither, the image counts as
        // loading.
        if (!model.loadedImage.get().isNull())
            pieces.content = QuickLookPieces::Content::image;
        else if (model.imageUnavailable.get())
            pieces.content = QuickLookPieces::Content::imageUnavailable;
        else
            pieces.content = QuickLookPieces::Content::imageLoading;
        pieces.annotateButton = !model.loadedImage.get().isNull();
        pieces.pixelSizePill = quickLookPixelSizeText(item, model.loadedImage.get());
        pieces.fileSizePill = quickLookFileSizeText(item, model.imageURL.get());
        pieces.openInPreview = true;
        break;
    case ItemKind::file:
        pieces.typePill = quickLookTypeLabel(*item, model.imageURL.get());
        pieces.content = QuickLookPieces::Content::file;
        // This size comes from the item itself, unlike an image's, which is read from disk.
        if (item->fileSize)
            pieces.fileSizePill = byteCountText(*item->fileSize);
        pieces.openInFinder = item->filePath.has_value();
        break;
    }
    return pieces;
}

} // namespace tandle
