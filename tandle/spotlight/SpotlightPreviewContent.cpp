/*
 * Decides which sections the preview pane shows for an item and words the counts and details
 * around them, without touching a widget. A text is scanned once by inspect; sections then weighs
 * that result against the item and the Context and returns the order in which the pane stacks its
 * widgets. The pane reads the colour, link and chips back from the same inspection, so a section
 * may be listed only when its data is there. Nothing here keeps state between calls.
 */
#include "tandle/spotlight/SpotlightPreviewContent.h"

#include "core/text/CodeSyntaxDetector.h"
#include "core/text/ItemDetection.h"
#include "core/text/SmartDetector.h"
#include "core/text/TextStatistics.h"
#include "core/text/TextTransform.h"

#include "tandle/presentation/CountText.h"
#include "tandle/preview/QuickLookContent.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <variant>

namespace tandle::spotlight_preview {

namespace {

// The result is a view into the caller's text and lives no longer than that text; blank or empty
// text gives an empty view.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

bool isChipAction(const DirectAction& action) {
    return std::holds_alternative<RunTerminalAction>(action) ||
           std::holds_alternative<RevealInFinderAction>(action);
}

} // namespace

TextInspection inspect(std::string_view text) {
    TextInspection inspection;
    inspection.link = SmartDetector::detectURL(text);
    inspection.color = SmartDetector::detectColor(text);
    for (DirectAction& action : SmartDetector::detectDirectActions(text))
        if (isChipAction(action))
            inspection.chipActions.push_back(std::move(action));
    inspection.syntax = CodeSyntaxDetector::detectSyntax(text.substr(0, 65536));
    inspection.shown = QString::fromStdString(
        TextStatistics::previewSnippet(text, spotlight_preview_style::previewLimit).first);
    // Counted on the cut text, not the whole one, so the gutter matches what the text block draws.
    inspection.lineNumbers = lineNumberCount(inspection.shown);
    // The cache's answer is not known here, so false is passed and sections checks the Context
    // itself.
    inspection.linkOnly = isLinkOnlyText(inspection.link, false, text);
    return inspection;
}

std::vector<Section> sections(const ClipboardItem& item, const Context& context,
                              const TextInspection* text) {
    // The early returns rank the cases: a file or a stored image keeps its own view even while
    // isEditing is set.
    if (item.kind == ItemKind::file)
        return {Section::fileBox};
    if (item.kind == ItemKind::image && context.hasImageFile)
        return {Section::imageInspector};
    if (!item.text)
        return {};
    if (context.isEditing)
        return {Section::inlineEditor};
    // Declared outside the if because `text` may point into it until the function returns.
    std::optional<TextInspection> own;
    if (!text)
        text = &own.emplace(inspect(*item.text));
    std::vector<Section> shown;
    // A lone link shows just its link section; once the cache says it is no website, the text
    // block comes back as the link section goes, so the pane is not left empty.
    if (!text->linkOnly || context.linkIsNotWebsite)
        shown.push_back(Section::textBlock);
    if (text->color)
        shown.push_back(Section::color);
    if (text->link && !context.linkIsNotWebsite)
        shown.push_back(Section::link);
    if (item.kind == ItemKind::text && !text->chipActions.empty())
        shown.push_back(Section::directActions);
    return shown;
}

bool isLinkOnlyText(const std::optional<DetectedURL>& link, bool linkIsNotWebsite,
                    std::string_view text) {
    if (!link || linkIsNotWebsite || text.size() > 2048)
        return false;
    const std::string_view bare = trimmed(text);
    const std::string& url = link->urlString;
    return url == bare || url == "https://" + std::string(bare) ||
           url == "http://" + std::string(bare);
}

int lineNumberCount(const QString& shown) {
    int lines = 1;
    // Starting from one, "a\r\nb" skips the carriage return, counts the line feed and gives 2. The
    // loop ends once the count reaches 501, so a long text is not scanned to its end.
    for (qsizetype i = 0; i < shown.size() && lines <= 500; ++i) {
        const QChar c = shown.at(i);
        if (c == u'\r' && i + 1 < shown.size() && shown.at(i + 1) == u'\n')
            continue; // one break, not two
        if (c == u'\n' || c == u'\r' || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85) ||
            c == QChar(0x2028) || c == QChar(0x2029))
            ++lines;
    }
    return lines < 2 ? 0 : std::min(lines, 500);
}

std::optional<std::string> jsonCopy(std::string_view text, bool pretty) {
    return pretty ? TextTransform::formatJSON(text) : TextTransform::minifyJSON(text);
}

QString editorCountsText(std::int64_t words, std::int64_t characters) {
    return counted(words, "word", "words") + QStringLiteral(" · ") +
           counted(characters, "char", "chars");
}

QString detailsText(const DetailsLine& line) {
    QStringList texts;
    for (const auto& label : line)
        texts << label.text;
    // A bare text (a file's extension) keeps its separator when it stands alone.
    const bool leading = !line.empty() && line.front().symbol.isEmpty();
    // Only the first label decides: a lone "PDF" reads "• PDF", but after a size it reads "12 kB •
    // PDF", the join supplying the separator.
    return (leading ? QStringLiteral("• ") : QString()) + texts.join(QStringLiteral(" • "));
}

DetailsLine textStatsLine(std::int64_t characters, std::int64_t words, std::int64_t lines,
                          std::int64_t tokens) {
    return {{QStringLiteral("character"), counted(characters, "char", "chars")},
            {QStringLiteral("doc.plaintext"), counted(words, "word", "words")},
            {QStringLiteral("text.alignleft"), counted(lines, "line", "lines")},
            {QStringLiteral("cpu"), QStringLiteral("~") + counted(tokens, "token", "tokens")}};
}

DetailsLine fileDetailsLine(const ClipboardItem& item) {
    DetailsLine line;
    if (item.fileSize)
        line.push_back({QStringLiteral("internaldrive"), byteCountText(*item.fileSize)});
    if (item.filePath) {
        // The extension comes with its dot: "a.tar.gz" gives ".gz" and shows "GZ". A name ending
        // in a dot gives just ".", which the size test drops.
        const std::string extension = std::filesystem::path(*item.filePath).extension().string();
        if (extension.size() > 1)
            line.push_back({QString(), QString::fromStdString(extension.substr(1)).toUpper()});
    }
    return line;
}

DetailsLine imageDetailsLine(const ClipboardItem& item,
                             const std::optional<std::int64_t>& fileBytes) {
    DetailsLine line;
    if (item.imagePixelSize && !item.imagePixelSize->empty())
        line.push_back({QStringLiteral("aspectratio"),
                        QString::fromStdString(*item.imagePixelSize) + QStringLiteral(" px")});
    if (fileBytes)
        line.push_back({QStringLiteral("internaldrive"), byteCountText(*fileBytes)});
    return line;
}

} // namespace tandle::spotlight_preview
