#pragma once

#include "core/model/ClipboardItem.h"
#include "core/paste/PasteDelimiter.h"

#include <QString>

#include <vector>

namespace tandle {

// One run of the merged preview of the multi-selection pane. The preview shows signs, never the
// real separators: the merged copy itself joins the items with the delimiter's raw value.
struct MergedRun {
    enum class Kind {
        badge,     // " 1 ": bold, white on the accent
        spacer,    // one space after the badge, and before a newline mark
        content,   // the item's text, path or fallback
        mark,      // the delimiter's mark: accent on the accent at 0.18
        lineBreak, // a plain line feed after a newline mark
    };
    Kind kind;
    QString text;

    friend bool operator==(const MergedRun&, const MergedRun&) = default;
};

// The runs for the picked items in pick order, the last item without a delimiter mark.
std::vector<MergedRun> mergedPreviewRuns(const std::vector<ClipboardItem>& items,
                                         PasteDelimiter delimiter);
// What the preview shows of one item: a text's text (as held, a truncated one not fetched), an
// image's original path or "[Image]", a file's path, else its name, else "File".
QString mergedContent(const ClipboardItem& item);
// The chip title ("Newline") and sign ("\n" as two characters, "␣") of a delimiter.
QString delimiterTitle(PasteDelimiter delimiter);
QString delimiterSign(PasteDelimiter delimiter);

} // namespace tandle
