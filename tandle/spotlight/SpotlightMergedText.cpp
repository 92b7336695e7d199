/*
 * Turns picked clipboard items into the runs of a merged preview and supplies the labels of
 * delimiters. mergedPreviewRuns walks the items in order, takes the text of each from
 * mergedContent and puts a delimiter mark between neighbours. No state is kept, so equal input
 * gives equal runs.
 */
#include "tandle/spotlight/SpotlightMergedText.h"

namespace tandle {

namespace {

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

QString delimiterTitle(PasteDelimiter delimiter) {
    return fromView(title(delimiter));
}

QString delimiterSign(PasteDelimiter delimiter) {
    return fromView(symbol(delimiter));
}

QString mergedContent(const ClipboardItem& item) {
    switch (item.kind) {
    case ItemKind::text:
        return item.text ? QString::fromStdString(*item.text) : QString();
    case ItemKind::image:
        return item.originalPath ? QString::fromStdString(*item.originalPath)
                                 : QStringLiteral("[Image]");
    case ItemKind::file:
        if (item.filePath)
            return QString::fromStdString(*item.filePath);
        if (item.fileName)
            return QString::fromStdString(*item.fileName);
        return QStringLiteral("File");
    }
    return {};
}

std::vector<MergedRun> mergedPreviewRuns(const std::vector<ClipboardItem>& items,
                                         PasteDelimiter delimiter) {
    std::vector<MergedRun> runs;
    for (std::size_t p = 0; p < items.size(); ++p) {
        // Badges count from one while p counts from zero: the item at p = 0 shows " 1 ".
        runs.push_back({MergedRun::Kind::badge, QStringLiteral(" %1 ").arg(p + 1)});
        runs.push_back({MergedRun::Kind::spacer, QStringLiteral(" ")});
        runs.push_back({MergedRun::Kind::content, mergedContent(items[p])});
        // Stops before a mark follows the last item: three items get two marks, and an empty list
        // gives no runs.
        if (p + 1 == items.size())
            break;
        // A newline takes three runs (space, mark, line feed) and starts the next badge on a new
        // line; other delimiters keep their neighbours on one line.
        if (delimiter == PasteDelimiter::newline) {
            runs.push_back({MergedRun::Kind::spacer, QStringLiteral(" ")});
            runs.push_back({MergedRun::Kind::mark, QStringLiteral(" ↵ ")});
            runs.push_back({MergedRun::Kind::lineBreak, QStringLiteral("\n")});
        } else {
            runs.push_back(
                {MergedRun::Kind::mark, QStringLiteral(" %1 ").arg(delimiterSign(delimiter))});
        }
    }
    return runs;
}

} // namespace tandle
